#include "servers/register_server_types.h"

#include "core/object/class_db.h"
#include "servers/display/display_server.h"
#include "servers/display/native_menu.h"
#include "servers/rendering_server.h"

void register_server_types() {
    ClassDB::register_abstract_class<RenderingServer>();
    ClassDB::register_abstract_class<DisplayServer>();
    ClassDB::register_class<NativeMenu>();
}
