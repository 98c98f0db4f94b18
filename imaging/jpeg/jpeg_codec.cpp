/*
 * Runs libjpeg compression and decompression for one codec, with libjpeg work wrapped in
 * RunJpegGuarded so that an error comes back as false. Encode and decode calls take the lock, map
 * the codec's depth to a stream form, check the plane and then run libjpeg. Encoders write into
 * the shared work buffer, while DecodeHead leaves its tables in the decompress object for later
 * Decode calls. A failed run is aborted so that the same object can serve the next call.
 */
#include "imaging/jpeg/jpeg_codec.h"

#include "imaging/jpeg/codec_pool.h"
#include "imaging/jpeg/head_segment.h"
#include "imaging/jpeg/stream_decoder.h"

using imvex::ConstPlane;
using imvex::Plane;
using imvex::StreamForm;

JpegCodec::JpegCodec(int32_t bits, bool locked)
    : bits_(bits), locked_(locked), work_(std::make_unique_for_overwrite<uint8_t[]>(kWorkSize)) {}

// The pool place is returned exactly once: by the catch block if construction throws, and by the
// destructor once placed_ is set.
std::unique_ptr<JpegCodec> JpegCodec::Create(int32_t bits, bool locked) {
    if (!imvex::CodecPool::Shared().Take()) return nullptr;
    std::unique_ptr<JpegCodec> codec;
    try {
        codec.reset(new JpegCodec(bits, locked));
    } catch (...) {
        imvex::CodecPool::Shared().Give();
        throw;
    }
    codec->placed_ = true;
    JpegCodec* self = codec.get();
    // The error managers must be in place before the create calls, because libjpeg can already
    // report errors through err during creation.
    self->compress_.err = imvex::UseSilentErrors(self->compressErrors_);
    self->decompress_.err = imvex::UseSilentErrors(self->decompressErrors_);
    // Set before creation is tried, so the destructor also releases whatever a partly failed
    // creation allocated.
    self->created_ = true;
    const bool made = imvex::RunJpegGuarded(self->compressErrors_, [self] { jpeg_create_compress(&self->compress_); }) &&
                      imvex::RunJpegGuarded(self->decompressErrors_, [self] {
                          jpeg_create_decompress(&self->decompress_);
                          imvex::UseScanLimit(&self->decompress_, self->decompressErrors_);
                      });
    return made ? std::move(codec) : nullptr;
}

JpegCodec::~JpegCodec() {
    if (created_) {
        // Both are safe on an object whose creation failed part way.
        jpeg_destroy_compress(&compress_);
        jpeg_destroy_decompress(&decompress_);
    }
    if (placed_) imvex::CodecPool::Shared().Give();
}

// Taking the lock and dropping it at once blocks until the current holder is done; for an unlocked
// codec it returns immediately.
void JpegCodec::WaitIdle() {
    std::unique_lock<std::mutex> hold = Hold();
}

// An unlocked codec gets an empty lock that owns nothing, so callers hold the result the same way
// in both cases.
std::unique_lock<std::mutex> JpegCodec::Hold() {
    return locked_ ? std::unique_lock<std::mutex>(mutex_) : std::unique_lock<std::mutex>();
}

// On false `form` stays unset, so callers must return before using it.
bool JpegCodec::FormFor(bool bgrx, StreamForm& form) const {
    if (bits_ == 8) {
        form = StreamForm::Grey;  // the 3-channel calls have nothing to convert here
        return true;
    }
    if (bits_ == 32) {
        form = bgrx ? StreamForm::ThreeChannel : StreamForm::FourChannel;
        return true;
    }
    return false;
}

bool JpegCodec::Encode(Encoding kind, const ConstPlane& pixels, int32_t quality, uint8_t*& jpeg, int32_t& size) {
    std::unique_lock<std::mutex> hold = Hold();
    StreamForm form;
    if (!FormFor(kind == Encoding::Bgrx, form)) return false;
    const int32_t width = pixels.width, height = pixels.height;
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return false;
    if (kind == Encoding::Head) return EncodeHeadLocked(form, width, height, jpeg, size);

    ConstPlane source = pixels;
    // The channel count comes from the stream form, not the caller, and must be set before
    // CheckPlane judges the pitch.
    source.channels = imvex::EncodedPixelBytes(form);
    if (imvex::CheckPlane(source) != imvex::KernelStatus::Ok) return false;
    // Sized before its pointer is taken, since growing the vector later would leave that pointer
    // dangling.
    imvex::SizeScratch(scratch_, form, width);
    uint8_t* scratch = scratch_.data();
    j_compress_ptr info = &compress_;
    imvex::FixedMemoryDestination* destination = &destination_;
    uint8_t* work = work_.get();
    const bool body = kind == Encoding::Body;
    const bool done = imvex::RunJpegGuarded(compressErrors_, [&] {
        imvex::ConfigureCompress(info, form, width, height, quality);
        destination->Attach(info, work, kWorkSize);
        if (body) {
            // The head carries the Huffman tables; each body keeps its own
            // quantisation tables so that any quality decodes right.
            jpeg_suppress_tables(info, TRUE);
            // Suppression marked every table as already sent; clearing the flag on the
            // quantisation tables alone writes them and still omits the Huffman tables.
            for (JQUANT_TBL* table : info->quant_tbl_ptrs)
                if (table != nullptr) table->sent_table = FALSE;
        }
        // TRUE would mark all tables unsent again and undo the suppression for a body.
        jpeg_start_compress(info, body ? FALSE : TRUE);
        imvex::WriteRows(info, source, form, scratch);
        jpeg_finish_compress(info);
    });
    if (!done) {
        jpeg_abort_compress(&compress_);
        return false;
    }
    jpeg = work;
    size = static_cast<int32_t>(destination_.Written());
    return true;
}

// Expects the caller to hold the lock. It writes a tables-only stream, then inserts the size
// segment into it.
bool JpegCodec::EncodeHeadLocked(StreamForm form, int32_t width, int32_t height, uint8_t*& jpeg, int32_t& size) {
    j_compress_ptr info = &compress_;
    imvex::FixedMemoryDestination* destination = &destination_;
    uint8_t* work = work_.get();
    const bool done = imvex::RunJpegGuarded(compressErrors_, [&] {
        imvex::ConfigureCompress(info, form, width, height, 100);
        // Holds back 19 bytes of the buffer, so tables that fit here still leave room for the
        // segment.
        destination->Attach(info, work, kWorkSize - imvex::kHeadSegmentSize);
        jpeg_write_tables(info);
    });
    if (!done) {
        jpeg_abort_compress(&compress_);
        return false;
    }
    size_t written = destination_.Written();
    // The component count follows the depth: 8 bits give 1, 32 bits give 4.
    const imvex::HeadInfo head{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                               static_cast<uint8_t>(bits_ / 8)};
    if (!imvex::InsertHeadSegment(work, written, kWorkSize, head)) return false;
    jpeg = work;
    size = static_cast<int32_t>(written);
    return true;
}

bool JpegCodec::DecodeHead(const uint8_t* jpeg, size_t size, int32_t& width, int32_t& height) {
    std::unique_lock<std::mutex> hold = Hold();
    StreamForm form;
    if (!FormFor(false, form) || jpeg == nullptr || size == 0) return false;
    j_decompress_ptr info = &decompress_;
    int header = JPEG_SUSPENDED;
    const bool read = imvex::RunJpegGuarded(decompressErrors_, [&] {
        jpeg_mem_src(info, jpeg, static_cast<unsigned long>(size));
        // FALSE lets a stream without an image return JPEG_HEADER_TABLES_ONLY instead of raising
        // an error.
        header = jpeg_read_header(info, FALSE);
    });
    if (!read) {
        jpeg_abort_decompress(info);
        return false;
    }
    // The tables are loaded now, whatever the answer below.
    std::optional<imvex::HeadInfo> head = imvex::FindHeadSegment(jpeg, size);
    // A whole stream without the segment supplies its size from its frame header. Aborting then
    // drops the unread image but keeps the loaded tables, which libjpeg stores for the object's
    // lifetime.
    if (header == JPEG_HEADER_OK) {
        if (!head)
            head = imvex::HeadInfo{info->image_width, info->image_height, static_cast<uint8_t>(info->num_components)};
        jpeg_abort_decompress(info);
    } else if (header != JPEG_HEADER_TABLES_ONLY) {
        jpeg_abort_decompress(info);
        return false;
    }
    // A 3-component stream gives 24 and so matches neither depth. The range limits also keep the
    // casts below within int32_t.
    if (!head || head->components * 8 != bits_ || head->width < 1 || head->height < 1 ||
        head->width > JPEG_MAX_DIMENSION || head->height > JPEG_MAX_DIMENSION)
        return false;
    width = static_cast<int32_t>(head->width);
    height = static_cast<int32_t>(head->height);
    return true;
}

// Body and Whole take the same path; a body finds its Huffman tables because decompress_ is the
// object DecodeHead loaded.
bool JpegCodec::Decode(Decoding kind, const uint8_t* jpeg, size_t size, const Plane& pixels) {
    std::unique_lock<std::mutex> hold = Hold();
    StreamForm form;
    if (!FormFor(kind == Decoding::Bgrx, form)) return false;
    Plane target = pixels;
    target.channels = imvex::DecodedPixelBytes(form);
    if (imvex::CheckPlane(target) != imvex::KernelStatus::Ok) return false;
    return imvex::DecodeStream(&decompress_, decompressErrors_, jpeg, size, target, form, scratch_);
}
