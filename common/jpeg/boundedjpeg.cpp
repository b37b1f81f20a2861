/*
 * Runs untrusted JPEG bytes through libjpeg under limits on size, scans and time, either to test
 * them or to write them anew. Both entry points test the signature, prepare a Guard, call setjmp,
 * do the work and tear down. Library errors, warnings and exceeded limits all end in stop, which
 * records the fault in the Guard and jumps back to that setjmp, so teardown runs on either path.
 */
#include "boundedjpeg.h"

#include <chrono>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace BoundedJpeg {

namespace {

using Clock = std::chrono::steady_clock;

// Every piece the C library touches lives here, in memory, so that nothing is lost or left
// half-built when an error jumps back out of it.
struct Guard {
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    Limits limits;
    Clock::time_point deadline;
    Fault fault = Fault::None;
    jpeg_decompress_struct in;
    jpeg_compress_struct out;
    bool outCreated = false;
    jpeg_destination_mgr sink;
    QByteArray written; // owned here: an error while writing leaves nothing to free by hand
};

// Works for reading and writing alike, since client_data is among the fields both structs share;
// setUp and writeAll point it at the Guard right after each create call.
Guard &guardOf(j_common_ptr info)
{
    return *reinterpret_cast<Guard *>(info->client_data);
}

[[noreturn]] void stop(j_common_ptr info, Fault fault)
{
    Guard &g = guardOf(info);
    // The first fault is the one reported; a later one does not replace it.
    if (g.fault == Fault::None)
        g.fault = fault;
    // The jump skips destructors, so no function between the setjmp and this point may hold a
    // local object that needs one.
    std::longjmp(g.jump, 1);
}

void onError(j_common_ptr info)
{
    stop(info, Fault::Damaged);
}

// Warnings are what the library says of truncated or corrupt data it papers over.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        stop(info, Fault::Damaged);
}

void onProgress(j_common_ptr info)
{
    const Guard &g = guardOf(info);
    // The monitor is attached to `in` alone, which makes this cast valid. With maxScans at 100,
    // scan 100 passes and scan 101 stops the read.
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > g.limits.maxScans)
        stop(info, Fault::TooManyScans);
    if (Clock::now() > g.deadline)
        stop(info, Fault::TooSlow);
}

void setUp(Guard &g, const QByteArray &jpeg, const Limits &limits)
{
    g.limits = limits;
    g.deadline = Clock::now() + std::chrono::milliseconds(limits.budgetMs);
    // The error manager has to be in place before the create call, which may already report
    // through it; `progress` is set afterwards because creating clears the struct.
    g.in.err = jpeg_std_error(&g.errors);
    g.errors.error_exit = onError;
    g.errors.emit_message = onMessage;
    g.progress.progress_monitor = onProgress;
    jpeg_create_decompress(&g.in);
    g.in.client_data = &g;
    g.in.progress = &g.progress;
    // The library reads straight from these bytes without copying them, so `jpeg` must outlive the
    // Guard's use.
    jpeg_mem_src(&g.in, reinterpret_cast<const unsigned char *>(jpeg.constData()),
        static_cast<unsigned long>(jpeg.size()));
}

// Runs after setjmp: reads the header, checks the sides, then reads every coefficient.
jvirt_barray_ptr *readAll(Guard &g)
{
    jpeg_read_header(&g.in, TRUE);
    // Tested before the coefficients are read, because that call reserves memory for the whole
    // picture. A side equal to maxSide is accepted.
    if (g.in.image_width > unsigned(g.limits.maxSide)
        || g.in.image_height > unsigned(g.limits.maxSide))
        stop(reinterpret_cast<j_common_ptr>(&g.in), Fault::TooLarge);
    return jpeg_read_coefficients(&g.in);
}

void startSink(j_compress_ptr info)
{
    Guard &g = guardOf(reinterpret_cast<j_common_ptr>(info));
    g.written.resize(64 * 1024);
    g.sink.next_output_byte = reinterpret_cast<JOCTET *>(g.written.data());
    g.sink.free_in_buffer = size_t(g.written.size());
}

boolean growSink(j_compress_ptr info)
{
    Guard &g = guardOf(reinterpret_cast<j_common_ptr>(info));
    // The library calls this when the buffer is full, so all of it counts as written: 65536 bytes
    // become 131072, with the second half free. The pointer is taken afresh because resizing may
    // move the data.
    const qsizetype used = g.written.size();
    g.written.resize(used * 2);
    g.sink.next_output_byte = reinterpret_cast<JOCTET *>(g.written.data()) + used;
    g.sink.free_in_buffer = size_t(used);
    return TRUE;
}

void endSink(j_compress_ptr info)
{
    Guard &g = guardOf(reinterpret_cast<j_common_ptr>(info));
    // Cuts the unused tail: 131072 bytes with 31072 free leave 100000.
    g.written.resize(g.written.size() - qsizetype(g.sink.free_in_buffer));
}

void writeAll(Guard &g, jvirt_barray_ptr *coefficients)
{
    g.out.err = &g.errors;
    jpeg_create_compress(&g.out);
    g.outCreated = true;
    g.out.client_data = &g;
    jpeg_copy_critical_parameters(&g.in, &g.out);
    g.out.optimize_coding = TRUE;
    g.sink.init_destination = startSink;
    g.sink.empty_output_buffer = growSink;
    g.sink.term_destination = endSink;
    g.out.dest = &g.sink;
    jpeg_write_coefficients(&g.out, coefficients);
    jpeg_finish_compress(&g.out);
    // Comes last because the coefficient arrays belong to `in` and are released here.
    jpeg_finish_decompress(&g.in);
}

void tearDown(Guard &g)
{
    // `out` is uninitialised until writeAll has created it, so destroying it without this flag
    // would work on garbage.
    if (g.outCreated)
        jpeg_destroy_compress(&g.out);
    jpeg_destroy_decompress(&g.in);
}

bool startsAsJpeg(const QByteArray &jpeg)
{
    return jpeg.startsWith("\xFF\xD8\xFF");
}

} // namespace

Fault check(const QByteArray &jpeg, const Limits &limits)
{
    if (!startsAsJpeg(jpeg))
        return Fault::NotJpeg;
    Guard g;
    setUp(g, jpeg, limits);
    // setjmp has to be called in this function and not in a helper: its frame must still be active
    // when stop jumps back.
    if (setjmp(g.jump) == 0) {
        readAll(g);
        jpeg_finish_decompress(&g.in);
    }
    tearDown(g);
    return g.fault;
}

std::optional<QByteArray> rewrite(const QByteArray &jpeg, Fault *fault, const Limits &limits)
{
    *fault = startsAsJpeg(jpeg) ? Fault::None : Fault::NotJpeg;
    if (*fault != Fault::None)
        return std::nullopt;
    Guard g;
    setUp(g, jpeg, limits);
    if (setjmp(g.jump) == 0)
        writeAll(g, readAll(g));
    tearDown(g);
    std::optional<QByteArray> result;
    // After a fault the bytes written so far are dropped with the Guard, so the caller gets a
    // complete file or none.
    if (g.fault == Fault::None)
        result = std::move(g.written);
    *fault = g.fault;
    return result;
}

} // namespace BoundedJpeg
