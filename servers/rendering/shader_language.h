#pragma once

// The shading language. Only its data types exist so far: the rendering server maps global shader
// parameter types onto them.
class ShaderLanguage {
public:
    enum DataType {
        TYPE_VOID,
        TYPE_BOOL,
        TYPE_BVEC2,
        TYPE_BVEC3,
        TYPE_BVEC4,
        TYPE_INT,
        TYPE_IVEC2,
        TYPE_IVEC3,
        TYPE_IVEC4,
        TYPE_UINT,
        TYPE_UVEC2,
        TYPE_UVEC3,
        TYPE_UVEC4,
        TYPE_FLOAT,
        TYPE_VEC2,
        TYPE_VEC3,
        TYPE_VEC4,
        TYPE_MAT2,
        TYPE_MAT3,
        TYPE_MAT4,
        TYPE_SAMPLER2D,
        TYPE_ISAMPLER2D,
        TYPE_USAMPLER2D,
        TYPE_SAMPLER2DARRAY,
        TYPE_ISAMPLER2DARRAY,
        TYPE_USAMPLER2DARRAY,
        TYPE_SAMPLER3D,
        TYPE_ISAMPLER3D,
        TYPE_USAMPLER3D,
        TYPE_SAMPLERCUBE,
        TYPE_SAMPLERCUBEARRAY,
        TYPE_SAMPLEREXT,
        TYPE_STRUCT,
        TYPE_MAX,
    };
};
