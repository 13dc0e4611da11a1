#pragma once
// Picture files decoded upright: PNG through the base codec, JPEG (and the other formats
// gdk-pixbuf knows) through gdk-pixbuf with the EXIF orientation applied.
#include "shell/picture_decoder.h"

namespace vk::gtk {

class PixbufPictures final : public PictureDecoder {
  public:
    Result<Image> decode(std::span<const std::uint8_t> data,
                         std::uint64_t maxPixels) const override;
};

}  // namespace vk::gtk
