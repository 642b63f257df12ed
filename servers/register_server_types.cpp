#include "servers/register_server_types.h"

#include "core/object/class_db.h"
#include "servers/display/display_server.h"
#include "servers/display/native_menu.h"
#include "servers/camera/camera_feed.h"
#include "servers/camera_server.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/movie_writer/movie_writer_pngwav.h"
#include "servers/rendering_server.h"

namespace register_server_types_detail {

MovieWriterPNGWAV *writer_pngwav = nullptr;

} // namespace register_server_types_detail

void register_server_types() {
    using namespace register_server_types_detail;
    ClassDB::register_abstract_class<RenderingServer>();
    ClassDB::register_abstract_class<DisplayServer>();
    ClassDB::register_class<NativeMenu>();
    ClassDB::register_class<CameraServer>();
    ClassDB::register_class<CameraFeed>();
    ClassDB::register_class<MovieWriter>(true);
    ClassDB::register_class<MovieWriterPNGWAV>();

    // After every server class, so that writers registered later (modules,
    // extensions) are asked first.
    if (!writer_pngwav) {
        writer_pngwav = memnew(MovieWriterPNGWAV);
        MovieWriter::add_writer(writer_pngwav);
    }
}

void unregister_server_types() {
    using namespace register_server_types_detail;
    if (writer_pngwav) {
        // Out of the registry first: it must not keep a pointer to a freed writer.
        MovieWriter::_remove_writer(writer_pngwav);
        memdelete(writer_pngwav);
        writer_pngwav = nullptr;
    }
}
