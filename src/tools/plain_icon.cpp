/*
 * Builds the icon as PNG bytes: opaque shapes on a transparent square, drawn back to front since
 * later ones overwrite.
 */
#include "tools/game_identity.h"
#include "tools/png_writer.h"

namespace lk::tools {

std::string plain_icon_png() {
    Picture p(256, 256);
    p.rect(16, 16, 224, 224, rgba("#2E3440"));
    p.frame(16, 16, 224, 224, 8, rgba("#D8A040"));
    p.disc(128, 104, 36, rgba("#D8A040"));
    p.triangle(128, 96, 92, 196, 164, 196, rgba("#D8A040"));
    return encode_png(p);
}

} // namespace lk::tools
