/*
 * Points libjpeg's destination callbacks at a caller's block and works out the stream's length
 * when compression finishes.
 */
#include "imaging/jpeg/fixed_memory_destination.h"

#include <type_traits>

#include <jerror.h>

namespace imvex {

// Init and Term cast info->dest back to the whole object, which needs manager_ at its very start.
static_assert(std::is_standard_layout_v<FixedMemoryDestination>);

void FixedMemoryDestination::Attach(j_compress_ptr info, uint8_t* buffer, size_t capacity) {
    manager_.init_destination = Init;
    manager_.empty_output_buffer = Full;
    manager_.term_destination = Term;
    buffer_ = buffer;
    capacity_ = capacity;
    written_ = 0;
    info->dest = &manager_;
}

void FixedMemoryDestination::Init(j_compress_ptr info) {
    auto* self = reinterpret_cast<FixedMemoryDestination*>(info->dest);
    self->manager_.next_output_byte = self->buffer_;
    self->manager_.free_in_buffer = self->capacity_;
    self->written_ = 0;
}

boolean FixedMemoryDestination::Full(j_compress_ptr info) {
    // No room for the rest of the stream: an error, never a larger block.
    info->err->msg_code = JERR_BUFFER_SIZE;
    (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
    // Reached only if error_exit returns.
    return FALSE;
}

void FixedMemoryDestination::Term(j_compress_ptr info) {
    auto* self = reinterpret_cast<FixedMemoryDestination*>(info->dest);
    // libjpeg counts free_in_buffer down: capacity 1000 with 400 left means 600 written.
    self->written_ = self->capacity_ - self->manager_.free_in_buffer;
}

}  // namespace imvex
