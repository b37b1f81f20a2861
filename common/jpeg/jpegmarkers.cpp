// The fast refusal: a walk over the markers that decodes nothing.
#include "boundedjpeg.h"

namespace BoundedJpeg {

namespace {

constexpr unsigned char Sof0 = 0xC0, Dht = 0xC4, Jpg = 0xC8, Dac = 0xCC, Sof15 = 0xCF;
constexpr unsigned char Rst0 = 0xD0, Rst7 = 0xD7, Soi = 0xD8, Eoi = 0xD9, Sos = 0xDA, Tem = 0x01;

bool isFrame(unsigned char m)
{
    return m >= Sof0 && m <= Sof15 && m != Dht && m != Jpg && m != Dac;
}

struct Walk {
    const unsigned char *data;
    qsizetype size;
    qsizetype pos = 2;

    int byte(qsizetype at) const { return at < size ? data[at] : -1; }
    int word(qsizetype at) const { return at + 1 < size ? data[at] << 8 | data[at + 1] : -1; }

    // After a scan's header: past its entropy-coded data, to the next marker that is not a
    // restart marker or a stuffed zero.
    void skipEntropyData()
    {
        while (pos + 1 < size) {
            const unsigned char next = data[pos + 1];
            if (data[pos] == 0xFF && next != 0x00 && next != 0xFF && (next < Rst0 || next > Rst7))
                return;
            ++pos;
        }
        pos = size;
    }
};

} // namespace

Fault precheck(const QByteArray &jpeg, const Limits &limits)
{
    if (!jpeg.startsWith("\xFF\xD8\xFF"))
        return Fault::NotJpeg;
    Walk w { reinterpret_cast<const unsigned char *>(jpeg.constData()), jpeg.size() };
    int scans = 0;
    while (w.byte(w.pos) == 0xFF) {
        while (w.byte(w.pos + 1) == 0xFF) // fill bytes
            ++w.pos;
        const int marker = w.byte(w.pos + 1);
        if (marker == Eoi)
            return Fault::None;
        w.pos += 2;
        if (marker == Tem || (marker >= Rst0 && marker <= Rst7))
            continue;
        const int length = w.word(w.pos);
        if (marker < 0 || marker == Soi || length < 2 || w.pos + length > w.size)
            return Fault::Damaged;
        if (isFrame(marker)
            && (w.word(w.pos + 3) > limits.maxSide || w.word(w.pos + 5) > limits.maxSide))
            return Fault::TooLarge;
        w.pos += length;
        if (marker == Sos) {
            if (++scans > limits.maxScans)
                return Fault::TooManyScans;
            w.skipEntropyData();
        }
    }
    return Fault::Damaged; // no end marker: truncated, or garbage between segments
}

} // namespace BoundedJpeg
