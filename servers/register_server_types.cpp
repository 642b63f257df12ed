#include "servers/register_server_types.h"

#include "core/object/class_db.h"
#include "servers/rendering_server.h"

void register_server_types() {
    ClassDB::register_abstract_class<RenderingServer>();
}
