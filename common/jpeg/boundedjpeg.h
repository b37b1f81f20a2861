#pragma once

#include <QByteArray>

#include <optional>

/// Reads JPEG data from outside within fixed bounds, so that a crafted file costs no more than
/// a normal photo: the sides are checked from the header before anything is decoded, the scans
/// of a progressive file are counted as they come, and the whole read has a time budget.
namespace BoundedJpeg {

struct Limits {
    int maxSide = 4096;
    int maxScans = 100;
    int budgetMs = 2000;
};

enum class Fault { None, NotJpeg, TooLarge, TooManyScans, TooSlow, Damaged };

/// Fast refusal before any decoding: walks the markers and counts the scans. Data that passes
/// may still be refused by the reads below, which are the bound that holds.
Fault precheck(const QByteArray &jpeg, const Limits &limits = {});

/// Reads every coefficient of the picture; refuses data that is damaged, truncated or out of
/// bounds.
Fault check(const QByteArray &jpeg, const Limits &limits = {});

/// The same read, then the picture's coefficients written anew as a plain sequential file:
/// no metadata, no comment, nothing after its end, no second loss of quality.
std::optional<QByteArray> rewrite(const QByteArray &jpeg, Fault *fault, const Limits &limits = {});

} // namespace BoundedJpeg
