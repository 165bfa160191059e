#pragma once
// PNG pictures through libpng: 8 bits a channel, RGB, or RGBA with one
// colour made fully transparent; no interlacing; the top row first.
#include <cstdint>
#include <filesystem>

#include "platform/Picture.h"

namespace lexi {

// The transparent colour that means "none": the file is RGB.
inline constexpr uint32_t kNoTransparentColor = 0x1FFFFFFF;

// `SaveGraphicAsPng`: writes the picture to fileName, whole or not at all.
// transparentColor: kNoTransparentColor, or a colour 0x00BBGGRR whose
// pixels get alpha 0 (every other pixel alpha 255).
// Throws PictureError "Error Opening File <name>!" when the file cannot be
// made and "Error Writing PNG File!" when encoding or writing fails; the
// previous file of that name is then left as it was.
void SaveGraphicAsPng(const std::filesystem::path& fileName, const PictureSource& graphic,
                      uint32_t transparentColor = kNoTransparentColor);

}  // namespace lexi
