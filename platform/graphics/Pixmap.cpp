/*
 * Gives PixmapFillPattern's destructor its single definition, outside the class body.
 */
#include "platform/graphics/Pixmap.h"

namespace orvo {

PixmapFillPattern::~PixmapFillPattern() = default;

}  // namespace orvo
