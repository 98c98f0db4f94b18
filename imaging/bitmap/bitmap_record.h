// Records made inside the library, beside the exported _bitmap_create.
#pragma once

#include <cstdint>

struct HCBITMAP;

namespace pixmora {

// As _bitmap_create without the zero fill, over the block of `old` regrown
// to the new size (BitmapHeap::Regrow): `old`'s contents are not kept. 0
// with `old` untouched when the block cannot be had.
int32_t CreateInBlockOf(HCBITMAP* out, void* old, uint32_t format, float x, float y, int32_t width,
                        int32_t height);

} // namespace pixmora
