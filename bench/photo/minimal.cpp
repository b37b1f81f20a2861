// The upload path's steps written directly against libjpeg and libexif, in one process and
// without Qt: the floor that the velunor process is measured against. Usage: in out
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <string>
#include <vector>

namespace {

constexpr int kBox = 300;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Returns an empty vector when the file cannot be opened; libjpeg then rejects the empty input and
// decode returns false.
std::vector<unsigned char> readAll(const char *path)
{
    std::vector<unsigned char> bytes;
    if (FILE *f = std::fopen(path, "rb")) {
        unsigned char chunk[1 << 16];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// Degrees as the photo taker keeps them: 0, 180, -90 or 90.
int rotation(const std::vector<unsigned char> &file)
{
    // The parser below is handed a fixed 65536 bytes, so a shorter file must not reach it; it
    // counts as upright.
    if (file.size() < 65536)
        return 0;
    ExifData *data = exif_data_new_from_data(file.data(), 65536);
    int degrees = 0;
    if (ExifEntry *e = data ? exif_data_get_entry(data, EXIF_TAG_ORIENTATION) : nullptr) {
        const int o = exif_get_short(e->data, exif_data_get_byte_order(data));
        // Mirrored orientations get the turn of their neighbour (4 as 3, 5 as 6, 7 as 8) without
        // the flip. Orientation 6 gives -90, which render draws as a clockwise turn.
        degrees = (o == 3 || o == 4) ? 180 : (o == 5 || o == 6) ? -90 : (o == 7 || o == 8) ? 90 : 0;
    }
    // The entry points into this data, so it is released only after the value has been read.
    if (data)
        exif_data_unref(data);
    return degrees;
}

// libjpeg only knows `base`. It has to stay the first member, since jumpOut casts the pointer to
// it back to the whole Failure.
struct Failure {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. An error_exit handler must not
// return, hence the jump back into decode.
void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Failure *>(info->err)->jump, 1);
}

// Decoded with the smallest DCT scale n/8 that still covers the drawn size.
bool decode(const std::vector<unsigned char> &file, Picture *out, int *sourceW, int *sourceH)
{
    jpeg_decompress_struct info;
    Failure failure;
    info.err = jpeg_std_error(&failure.base);
    failure.base.error_exit = jumpOut;
    // Reached a second time, with a non-zero value, when any later libjpeg call fails. The jump
    // point has to be set before those calls; on failure `out` may already be partly filled.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    *sourceW = int(info.image_width);
    *sourceH = int(info.image_height);
    // The longer side relative to the box decides. A 1200 x 900 photo gives 4, so it is drawn at
    // 300 x 225; a photo smaller than the box gives less than 1 and is enlarged.
    const double scale
        = std::max(double(info.image_width) / kBox, double(info.image_height) / kBox);
    const double drawnW = info.image_width / scale, drawnH = info.image_height / scale;
    info.scale_num = 8;
    info.scale_denom = 8;
    // Takes the first n that covers both sides. For 1200 x 900, n = 1 gives 150 x 112.5, too
    // small, and n = 2 gives 300 x 225, which fits. When no n below 8 is enough, the full size set
    // above stands.
    for (unsigned n = 1; n < 8; ++n) {
        if (double(info.image_width * n) / 8 >= drawnW
            && double(info.image_height * n) / 8 >= drawnH) {
            info.scale_num = n;
            break;
        }
    }
    info.out_color_space = JCS_RGB;
    // The scale and colour space must be set before this call, which fixes the output size read
    // next.
    jpeg_start_decompress(&info);
    out->width = int(info.output_width);
    out->height = int(info.output_height);
    out->rgb.resize(size_t(out->width) * out->height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgb.data() + size_t(info.output_scanline) * out->width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// One bilinear pass that scales into the box and turns upright.
Picture render(const Picture &in, int sourceW, int sourceH, int degrees)
{
    // Uses the source size, not the decoded one, so the DCT scale chosen in decode does not alter
    // the final dimensions.
    const double scale = std::max(double(sourceW) / kBox, double(sourceH) / kBox);
    const bool quarter = degrees == 90 || degrees == -90;
    Picture out;
    out.width = int((quarter ? sourceH : sourceW) / scale);
    out.height = int((quarter ? sourceW : sourceH) / scale);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    // Decoded pixels per drawn pixel along the unturned axes. After a quarter turn the picture's
    // width runs along the output's height, so the divisors swap.
    const double kx = double(in.width) / (quarter ? out.height : out.width);
    const double ky = double(in.height) / (quarter ? out.width : out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The output pixel's place in the unturned picture.
            double u = x + 0.5, v = y + 0.5;
            // Worked on 300 x 225 decoded pixels drawn as 225 x 300: output pixel (0, 0) becomes u
            // = 0.5, v = 224.5, the bottom left of the unturned picture.
            if (degrees == -90) // turned clockwise
                std::swap(u, v), v = out.width - v;
            else if (degrees == 90)
                std::swap(u, v), u = out.height - u;
            else if (degrees == 180)
                u = out.width - u, v = out.height - v;
            // The half pixel converts between pixel centres and indices: at kx = 1.5, the first
            // column samples 0.25. The clamp, with the limits on x1 and y1, keeps all four
            // neighbours inside the picture at its edges.
            const double sx = std::clamp(u * kx - 0.5, 0.0, in.width - 1.0);
            const double sy = std::clamp(v * ky - 0.5, 0.0, in.height - 1.0);
            const int x0 = int(sx), y0 = int(sy);
            const int x1 = std::min(x0 + 1, in.width - 1), y1 = std::min(y0 + 1, in.height - 1);
            const double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 3; ++c) {
                auto at
                    = [&](int px, int py) { return in.rgb[(size_t(py) * in.width + px) * 3 + c]; };
                const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
                const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
                out.rgb[(size_t(y) * out.width + x) * 3 + c]
                    = static_cast<unsigned char>(std::lround(top + (bottom - top) * fy));
            }
        }
    }
    return out;
}

// Keeps libjpeg's default error handler, so an encoding error ends the process instead of
// returning to main.
std::vector<unsigned char> encode(const Picture &p)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from null and 0 makes libjpeg allocate the buffer and grow it as needed; the caller
    // has to free it.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(p.width);
    info.image_height = JDIMENSION(p.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row
            = const_cast<JSAMPROW>(p.rgb.data() + size_t(info.next_scanline) * p.width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied only after jpeg_finish_compress, which flushes the last bytes and sets the final
    // size.
    std::vector<unsigned char> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

std::string base64Lines(const std::vector<unsigned char> &bytes)
{
    static const char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string flat;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs three bytes into 24 bits, with zeros for those past the end. A lone byte 0x4D
        // becomes "TQ==": two digits carry its bits and two signs pad the group.
        const unsigned n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)
            | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        flat += alphabet[n >> 18 & 63];
        flat += alphabet[n >> 12 & 63];
        flat += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
        flat += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    std::string lines;
    for (size_t at = 0; at < flat.size(); at += 76) {
        lines += flat.substr(at, 76);
        // A full line gets a newline even when it is the last; a shorter one does not. So 57 bytes
        // give 76 characters and a newline, while 58 give a second line of 4 characters without
        // one.
        if (at + 76 <= flat.size())
            lines += '\n';
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::vector<unsigned char> file = readAll(argv[1]);
    // Read from the file bytes, since the decoded pixels no longer carry the orientation.
    const int degrees = rotation(file);
    Picture decoded;
    int sourceW = 0, sourceH = 0;
    if (!decode(file, &decoded, &sourceW, &sourceH))
        return 1;
    const std::string text = base64Lines(encode(render(decoded, sourceW, sourceH, degrees)));
    FILE *out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size())
        return 1;
    std::fclose(out);
    return 0;
}
