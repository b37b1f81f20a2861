/*
 * Adds up the sharded histograms and writes metrics as text. A scrape calls Registry::render,
 * which passes one Exposition through the collectors; each of them announces a family, then adds
 * its samples or histograms to the same growing string. Reads take no lock and are relaxed, so
 * they may miss the latest events.
 */
#include "registry.h"

#include <charconv>
#include <cmath>

// Each bucket holds only its own range, so the ones up to `i` are summed over the threads' parts.
// An observation of 300 µs lands in bucket 2 (at most 500 µs): cumulative(2) counts it,
// cumulative(1) does not.
std::uint64_t Histogram::cumulative(size_t i) const
{
    std::uint64_t total = 0;
    for (const Part &part : m_parts) {
        for (size_t b = 0; b <= i && b < part.buckets.size(); ++b)
            total += part.buckets[b].load(std::memory_order_relaxed);
    }
    return total;
}

double Histogram::sumSeconds() const
{
    // Summed as whole nanoseconds and divided once, so that no rounding builds up between the
    // parts.
    std::uint64_t ns = 0;
    for (const Part &part : m_parts)
        ns += part.sumNs.load(std::memory_order_relaxed);
    return double(ns) / 1e9;
}

namespace {

std::string_view typeName(Exposition::Type type)
{
    switch (type) {
    case Exposition::Type::Counter:
        return "counter";
    case Exposition::Type::Gauge:
        return "gauge";
    case Exposition::Type::Histogram:
        return "histogram";
    }
    return "untyped";
}

void appendNumber(std::string &out, double value)
{
    // to_chars would write "nan" and "inf", while the format spells them NaN, +Inf and -Inf.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "+Inf" : "-Inf";
        return;
    }
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale; 32 bytes hold the longest. It adds no final zero, hence the append up
    // to done.ptr.
    char buffer[32];
    const auto done
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    out.append(buffer, done.ptr);
}

void appendLine(std::string &out, std::string_view name, std::string_view labels, double value)
{
    out += name;
    if (!labels.empty()) {
        out += '{';
        out += labels;
        out += '}';
    }
    out += ' ';
    appendNumber(out, value);
    out += '\n';
}

} // namespace

void Exposition::family(std::string_view name, std::string_view help, Type type)
{
    m_text.append("# HELP ").append(name).append(" ").append(help).append("\n");
    m_text.append("# TYPE ").append(name).append(" ").append(typeName(type)).append("\n");
}

void Exposition::sample(std::string_view name, std::string_view labels, double value)
{
    appendLine(m_text, name, labels, value);
}

void Exposition::histogram(std::string_view name, std::string_view labels, const Histogram &h)
{
    // `le` follows the caller's labels, so the comma is there only when there are some.
    const std::string prefix = labels.empty() ? std::string() : std::string(labels) + ',';
    const std::string bucket = std::string(name) + "_bucket";
    for (size_t i = 0; i < Histogram::BoundsNs.size(); ++i) {
        std::string le;
        // Bounds are kept in nanoseconds but shown in seconds: 2,500,000 becomes 0.0025.
        appendNumber(le, double(Histogram::BoundsNs[i]) / 1e9);
        appendLine(m_text, bucket, prefix + label("le", le), double(h.cumulative(i)));
    }
    // Read once, so that the +Inf bucket and _count agree even while threads observe. Read after
    // the other buckets, it cannot be below them, as counts only rise.
    const std::uint64_t count = h.count();
    appendLine(m_text, bucket, prefix + label("le", "+Inf"), double(count));
    appendLine(m_text, std::string(name) + "_sum", labels, h.sumSeconds());
    appendLine(m_text, std::string(name) + "_count", labels, double(count));
}

std::string Exposition::label(std::string_view key, std::string_view value)
{
    std::string out(key);
    out += "=\"";
    for (const char c : value) {
        // A backslash or quote gets a backslash before it; a line feed becomes a backslash and an
        // n, as a raw one would end the sample's line.
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string Registry::render() const
{
    // Collectors run in the order they were added. The list has no lock, so add() must not run
    // alongside a render.
    Exposition out;
    for (const Collect &collect : m_collectors)
        collect(out);
    return out.text();
}
