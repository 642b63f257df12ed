// Script-facing wrappers of the operations whose containers scripts cannot pass.

#include "servers/rendering_server.h"

#include "core/object/property_info.h"

namespace {

// An element that holds no Image becomes a null reference, without a message.
Vector<Ref<Image>> rs_images_from_typed_array(const TypedArray<Image> &p_array) {
    Vector<Ref<Image>> images;
    images.resize(p_array.size());
    for (int i = 0; i < p_array.size(); i++) {
        // get_validated_object also yields null for a freed object, and cast_to yields null for
        // any object that is not an Image.
        images.write[i] = Ref<Image>(Object::cast_to<Image>(p_array[i].get_validated_object()));
    }
    return images;
}

PackedInt64Array rs_object_ids_to_int64(const Vector<ObjectID> &p_ids) {
    PackedInt64Array result;
    result.resize(p_ids.size());
    for (int i = 0; i < p_ids.size(); i++) {
        // The id passes through uint64_t so that all 64 bits are kept. Ids at or above 2^63 show
        // up negative in scripts, for example 0x8000000000000001 becomes -9223372036854775807.
        result.write[i] = int64_t(uint64_t(p_ids[i]));
    }
    return result;
}

} // namespace

RID RenderingServer::_texture_2d_layered_create(const TypedArray<Image> &p_layers, TextureLayeredType p_layered_type) {
    // The converted vector keeps each element at its script index, null entries included.
    return texture_2d_layered_create(rs_images_from_typed_array(p_layers), p_layered_type);
}

RID RenderingServer::_texture_3d_create(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps,
                                        const TypedArray<Image> &p_data) {
    return texture_3d_create(p_format, p_width, p_height, p_depth, p_mipmaps, rs_images_from_typed_array(p_data));
}

void RenderingServer::_texture_3d_update(RID p_texture, const TypedArray<Image> &p_data) {
    texture_3d_update(p_texture, rs_images_from_typed_array(p_data));
}

TypedArray<Image> RenderingServer::_texture_3d_get(RID p_texture) const {
    // The backend returns a plain vector, which is copied element by element into a script array
    // of the same length.
    const Vector<Ref<Image>> images = texture_3d_get(p_texture);
    TypedArray<Image> result;
    result.resize(images.size());
    for (int i = 0; i < images.size(); i++) {
        result[i] = images[i];
    }
    return result;
}

TypedArray<Dictionary> RenderingServer::_shader_get_shader_parameter_list(RID p_shader) const {
    List<PropertyInfo> parameters;
    get_shader_parameter_list(p_shader, &parameters);
    // convert_property_list turns each PropertyInfo into a Dictionary and keeps the order that
    // get_shader_parameter_list produced.
    return convert_property_list(&parameters);
}

TypedArray<Dictionary> RenderingServer::_instance_geometry_get_shader_parameter_list(RID p_instance) const {
    List<PropertyInfo> parameters;
    instance_geometry_get_shader_parameter_list(p_instance, &parameters);
    // This uses the same list-to-Dictionary conversion as the shader parameter list above, but for
    // one geometry instance.
    return convert_property_list(&parameters);
}

TypedArray<Dictionary> RenderingServer::_canvas_item_get_instance_shader_parameter_list(RID p_item) const {
    List<PropertyInfo> parameters;
    canvas_item_get_instance_shader_parameter_list(p_item, &parameters);
    return convert_property_list(&parameters);
}

void RenderingServer::_particles_set_trail_bind_poses(RID p_particles, const TypedArray<Transform3D> &p_bind_poses) {
    Vector<Transform3D> poses;
    poses.resize(p_bind_poses.size());
    for (int i = 0; i < p_bind_poses.size(); i++) {
        // Each Variant element is converted to Transform3D so the backend gets a contiguous
        // vector.
        poses.write[i] = p_bind_poses[i];
    }
    particles_set_trail_bind_poses(p_particles, poses);
}

PackedInt64Array RenderingServer::_instances_cull_aabb_bind(const AABB &p_aabb, RID p_scenario) const {
    // The backend's ObjectIDs are turned into integers, since scripts receive them as a
    // PackedInt64Array.
    return rs_object_ids_to_int64(instances_cull_aabb(p_aabb, p_scenario));
}

PackedInt64Array RenderingServer::_instances_cull_ray_bind(const Vector3 &p_from, const Vector3 &p_to,
                                                           RID p_scenario) const {
    return rs_object_ids_to_int64(instances_cull_ray(p_from, p_to, p_scenario));
}

// Takes the array untyped: converting to an array of planes would drop a stray element's whole array,
// and the query would then run with no planes at all.
PackedInt64Array RenderingServer::_instances_cull_convex_bind(const Array &p_convex, RID p_scenario) const {
    Vector<Plane> planes;
    for (int i = 0; i < p_convex.size(); i++) {
        const Variant v = p_convex[i];
        // The first element that is not a Plane fails the whole query with an empty array, so a
        // bad element never leads to culling with fewer planes.
        ERR_FAIL_COND_V(v.get_type() != Variant::PLANE, PackedInt64Array());
        planes.push_back(v);
    }
    return rs_object_ids_to_int64(instances_cull_convex(planes, p_scenario));
}

TypedArray<StringName> RenderingServer::_global_shader_parameter_get_list() const {
    TypedArray<StringName> result;
    const Vector<StringName> names = global_shader_parameter_get_list();
    result.resize(names.size());
    for (int i = 0; i < names.size(); i++) {
        // Each StringName is copied into a typed array of the same length, in the backend's order.
        result[i] = names[i];
    }
    return result;
}
