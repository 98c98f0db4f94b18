/*
 * Sets up libjpeg objects for the three stream forms and moves pixel rows through them in batches
 * of at most sixteen. One path runs from ConfigureCompress through jpeg_start_compress to
 * WriteRows, the other from one of the two Prepare functions through jpeg_start_decompress to
 * ReadRows. The four-channel form converts its colours here, through the caller's scratch rows,
 * because libjpeg is told that its colour space is unknown and so passes the components through
 * unchanged. SizeScratch and the row loop must therefore be given the same form and width.
 * Progress is kept in libjpeg's own scanline counters, not here.
 */
#include "imaging/jpeg/jpeg_stream_form.h"

#include <algorithm>

#include "imaging/jpeg/ycc_alpha_rows.h"

namespace imvex {
namespace {

// Rows converted per call of the four-channel row loops.
constexpr int32_t kScratchRows = 16;

void SetComponent(jpeg_component_info& component, int h, int v, int tables) {
    component.h_samp_factor = h;
    component.v_samp_factor = v;
    component.quant_tbl_no = tables;
    component.dc_tbl_no = tables;
    component.ac_tbl_no = tables;
}

}  // namespace

int32_t EncodedPixelBytes(StreamForm form) { return form == StreamForm::Grey ? 1 : 4; }

int32_t DecodedPixelBytes(StreamForm form) {
    return form == StreamForm::Grey ? 1 : form == StreamForm::FourChannel ? 4 : 3;
}

// The input colour space and component count must be set before jpeg_set_defaults, which derives
// the components from them. That call also resets sampling, tables, DCT method and quality, so
// every other setting has to follow it.
void ConfigureCompress(j_compress_ptr info, StreamForm form, int32_t width, int32_t height, int32_t quality) {
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    switch (form) {
    case StreamForm::Grey:
        info->in_color_space = JCS_GRAYSCALE;
        info->input_components = 1;
        jpeg_set_defaults(info);
        break;
    case StreamForm::ThreeChannel:
        info->in_color_space = JCS_EXT_BGRX;
        info->input_components = 4;
        jpeg_set_defaults(info);
        // The libjpeg default samples Y 2x2 against 1x1 chroma; setting Y to 1x1 as well keeps
        // chroma at full resolution.
        SetComponent(info->comp_info[0], 1, 1, 0);
        break;
    case StreamForm::FourChannel:
        info->in_color_space = JCS_UNKNOWN;
        info->input_components = 4;
        jpeg_set_defaults(info);
        jpeg_set_colorspace(info, JCS_UNKNOWN);
        // Must follow jpeg_set_colorspace, which gives each component 1x1 sampling and table 0.
        // With 2x1 against 1x1, a 16-pixel row keeps 16 values of the first and fourth components
        // but 8 of each chroma component.
        SetComponent(info->comp_info[0], 2, 1, 0);
        SetComponent(info->comp_info[1], 1, 1, 1);
        SetComponent(info->comp_info[2], 1, 1, 1);
        SetComponent(info->comp_info[3], 2, 1, 0);
        break;
    }
    info->dct_method = JDCT_ISLOW;
    info->optimize_coding = FALSE;
    // TRUE limits the quantisation entries to 255, as baseline JPEG requires.
    jpeg_set_quality(info, quality, TRUE);
}

bool PrepareDecompress(j_decompress_ptr info, StreamForm form) {
    info->dct_method = JDCT_ISLOW;
    switch (form) {
    case StreamForm::Grey:
        if (info->num_components != 1) return false;
        info->out_color_space = JCS_GRAYSCALE;
        return true;
    case StreamForm::ThreeChannel:
        if (info->num_components != 3) return false;
        info->out_color_space = JCS_EXT_BGR;
        return true;
    case StreamForm::FourChannel:
        // Another encoder's CMYK carries an Adobe marker; ours carries none.
        if (info->num_components != 4 || info->saw_Adobe_marker) return false;
        // With four components and no marker libjpeg assumes CMYK. Unknown on both sides makes it
        // hand over the components as decoded, for YccxToBgr to convert.
        info->jpeg_color_space = JCS_UNKNOWN;
        info->out_color_space = JCS_UNKNOWN;
        return true;
    }
    return false;
}

// Grey needs its own branch: libjpeg itself spreads the one component over B, G and R, so the rows
// have three bytes and are read by the three-channel loop. Other counts fall to the four-channel
// form, where PrepareDecompress refuses a count such as 2. rowForm is set even when the result is
// false.
bool PrepareBgrDecompress(j_decompress_ptr info, StreamForm& rowForm) {
    if (info->num_components == 1) {
        info->dct_method = JDCT_ISLOW;
        info->out_color_space = JCS_EXT_BGR;
        rowForm = StreamForm::ThreeChannel;
        return true;
    }
    rowForm = info->num_components == 3 ? StreamForm::ThreeChannel : StreamForm::FourChannel;
    return PrepareDecompress(info, rowForm);
}

void SizeScratch(std::vector<uint8_t>& scratch, StreamForm form, int32_t width) {
    // At width 100 this is 100 * 4 * 16 = 6400 bytes. For the other forms the vector stays as it
    // was, since their loops never touch the scratch.
    if (form == StreamForm::FourChannel) scratch.resize(static_cast<size_t>(width) * 4 * kScratchRows);
}

// The loop ends by info->image_height but sizes its batches by pixels.height, so the two must
// agree. A height of 40 goes out as 16, 16 and 8 rows.
void WriteRows(j_compress_ptr info, const ConstPlane& pixels, StreamForm form, uint8_t* scratch) {
    JSAMPROW rows[kScratchRows];
    while (info->next_scanline < info->image_height) {
        const int32_t first = static_cast<int32_t>(info->next_scanline);
        const int32_t count = std::min<int32_t>(kScratchRows, pixels.height - first);
        for (int32_t i = 0; i < count; ++i) {
            // libjpeg takes rows as writable but only reads them.
            uint8_t* row = const_cast<uint8_t*>(pixels.Row(first + i));
            if (form == StreamForm::FourChannel) {
                uint8_t* converted = scratch + static_cast<size_t>(i) * pixels.width * 4;
                BgrxToYccx(row, converted, pixels.width);
                row = converted;
            }
            rows[i] = row;
        }
        jpeg_write_scanlines(info, rows, static_cast<JDIMENSION>(count));
    }
}

void ReadRows(j_decompress_ptr info, const Plane& pixels, StreamForm form, int32_t outChannels, uint8_t* scratch) {
    JSAMPROW rows[kScratchRows];
    while (info->output_scanline < info->output_height) {
        const int32_t first = static_cast<int32_t>(info->output_scanline);
        const int32_t count = std::min<int32_t>(kScratchRows, pixels.height - first);
        for (int32_t i = 0; i < count; ++i)
            rows[i] = form == StreamForm::FourChannel ? scratch + static_cast<size_t>(i) * pixels.width * 4
                                                      : pixels.Row(first + i);
        // libjpeg may deliver fewer rows than asked for. If 16 are requested and 8 arrive,
        // output_scanline makes the next batch start 8 rows on, and only those 8 scratch rows are
        // converted below; the rest hold no new data.
        const int32_t read = static_cast<int32_t>(jpeg_read_scanlines(info, rows, static_cast<JDIMENSION>(count)));
        if (form == StreamForm::FourChannel)
            for (int32_t i = 0; i < read; ++i) YccxToBgr(rows[i], pixels.Row(first + i), pixels.width, outChannels);
        if (read == 0) break;  // a suspended source; ours never suspend
    }
}

}  // namespace imvex
