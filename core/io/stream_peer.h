#pragma once

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/zy_virtual.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

// An ordered stream of bytes. Peers supply the five transfer operations; the
// fixed encoding of numbers, strings and values is built once on top of them.
class StreamPeer : public RefCounted {
    ZYCLASS(StreamPeer, RefCounted);

    bool big_endian = false;

    Error _put_data(const PackedByteArray &p_data);
    Array _put_partial_data(const PackedByteArray &p_data);
    Array _get_data(int p_bytes);
    Array _get_partial_data(int p_bytes);

    template <typename T>
    void _put_number(T p_value);
    template <typename T>
    T _get_number();

protected:
    static void _bind_methods();

public:
    virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
    virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
    virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
    virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
    virtual int get_available_bytes() const = 0;

    void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }
    bool is_big_endian_enabled() const { return big_endian; }

    void put_8(int8_t p_val);
    void put_u8(uint8_t p_val);
    void put_16(int16_t p_val);
    void put_u16(uint16_t p_val);
    void put_32(int32_t p_val);
    void put_u32(uint32_t p_val);
    void put_64(int64_t p_val);
    void put_u64(uint64_t p_val);
    void put_half(float p_val);
    void put_float(float p_val);
    void put_double(double p_val);
    void put_string(const String &p_string);
    void put_utf8_string(const String &p_string);

    uint8_t get_u8();
    int8_t get_8();
    uint16_t get_u16();
    int16_t get_16();
    uint32_t get_u32();
    int32_t get_32();
    uint64_t get_u64();
    int64_t get_64();
    float get_half();
    float get_float();
    double get_double();
    String get_string(int p_bytes = -1);
    String get_utf8_string(int p_bytes = -1);
    // One value in the binary value encoding, after its 32-bit byte count.
    void put_var(const Variant &p_variant, bool p_full_objects = false);
    Variant get_var(bool p_allow_objects = false);

    // Reads exactly p_bytes into r_data. The buffer grows only as bytes arrive,
    // so a length sent by the other side claims no more memory than it delivers.
    Error get_data_growing(Vector<uint8_t> &r_data, int64_t p_bytes);
};

// A stream peer whose five transfers a script or a native extension class supplies.
class StreamPeerExtension : public StreamPeer {
    ZYCLASS(StreamPeerExtension, StreamPeer);

public:
    ZYVIRTUAL_R(OPTIONAL, Error, _put_data, ZYExtensionConstPtr<uint8_t>, int, ZYExtensionPtr<int>)
    ZYVIRTUAL_R(OPTIONAL, Error, _put_partial_data, ZYExtensionConstPtr<uint8_t>, int, ZYExtensionPtr<int>)
    ZYVIRTUAL_R(OPTIONAL, Error, _get_data, ZYExtensionPtr<uint8_t>, int, ZYExtensionPtr<int>)
    ZYVIRTUAL_R(OPTIONAL, Error, _get_partial_data, ZYExtensionPtr<uint8_t>, int, ZYExtensionPtr<int>)
    ZYVIRTUAL_R(CONST_REQUIRED, int, _get_available_bytes)

    Error put_data(const uint8_t *p_data, int p_bytes) override;
    Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
    Error get_data(uint8_t *p_buffer, int p_bytes) override;
    Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
    int get_available_bytes() const override;
};

// A stream over a byte array in memory with one movable read/write position.
class StreamPeerBuffer : public StreamPeer {
    ZYCLASS(StreamPeerBuffer, StreamPeer);

    PackedByteArray data;
    int pointer = 0;

protected:
    static void _bind_methods();

public:
    Error put_data(const uint8_t *p_data, int p_bytes) override;
    Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
    Error get_data(uint8_t *p_buffer, int p_bytes) override;
    Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
    int get_available_bytes() const override;

    void seek(int p_pos);
    int get_size() const { return data.size(); }
    int get_position() const { return pointer; }
    void resize(int p_size);

    void set_data_array(const PackedByteArray &p_data);
    PackedByteArray get_data_array() const { return data; }

    void clear();

    Ref<StreamPeerBuffer> duplicate() const;
};
