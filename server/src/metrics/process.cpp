/*
 * Reads the process's own figures from /proc and the system's limits, and writes them as one
 * family with one sample each. collectProcess takes CPU, memory and start time from readStat, adds
 * the boot time to turn the start into a date, and counts descriptors with openDescriptors. A
 * source that cannot be read gives zeros instead of an error, so the scrape still goes through.
 */
#include "process.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace Metrics {

namespace {

struct Stat {
    double cpuSeconds = 0;
    double startSeconds = 0; // since boot
    double virtualBytes = 0;
    double residentBytes = 0;
};

Stat readStat()
{
    Stat stat;
    std::ifstream file("/proc/self/stat");
    std::string line;
    std::getline(file, line);
    // The command name may hold spaces: the fields that follow start after its ')'.
    const size_t close = line.rfind(')');
    // An unreadable file leaves `line` empty, which ends here with every figure at 0.
    if (close == std::string::npos)
        return stat;
    // Skips the ')' and the space after it, so that the first word read is field 3.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    // Fields 3 onwards; utime and stime are 14 and 15, starttime 22, vsize 23, rss 24.
    for (int n = 3; fields >> field && n <= 24; ++n) {
        // User and system time add up: 250 and 50 ticks at 100 a second give 3 seconds. Field 24
        // is in pages, hence the page size below.
        if (n == 14 || n == 15)
            stat.cpuSeconds += std::stod(field) / ticks;
        else if (n == 22)
            stat.startSeconds = std::stod(field) / ticks;
        else if (n == 23)
            stat.virtualBytes = std::stod(field);
        else if (n == 24)
            stat.residentBytes = std::stod(field) * double(sysconf(_SC_PAGESIZE));
    }
    return stat;
}

double bootTime()
{
    std::ifstream file("/proc/stat");
    std::string key;
    double value = 0;
    while (file >> key) {
        // Only the first word of each line is compared; the rest of a line that does not match is
        // dropped, so the next word read starts a line.
        if (key == "btime" && file >> value)
            return value;
        file.ignore(1 << 20, '\n');
    }
    return 0;
}

double openDescriptors()
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return 0;
    int count = 0;
    while (const dirent *entry = readdir(dir)) {
        // Leaves out "." and ".."; the other entries are descriptor numbers.
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(dir);
    return count - 1; // the one this walk holds open
}

} // namespace

void collectProcess(Exposition &out)
{
    using T = Exposition::Type;
    const Stat stat = readStat();
    // Read on the first scrape only, then kept, so that the start time is worked out from the same
    // boot time at each scrape.
    static const double boot = bootTime();
    // Zeroed first, so that a getrlimit that fails shows 0 rather than stray memory.
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    const std::tuple<const char *, const char *, T, double> all[] {
        { "process_cpu_seconds_total", "Total user and system CPU time spent in seconds.",
            T::Counter, stat.cpuSeconds },
        { "process_resident_memory_bytes", "Resident memory size in bytes.", T::Gauge,
            stat.residentBytes },
        { "process_virtual_memory_bytes", "Virtual memory size in bytes.", T::Gauge,
            stat.virtualBytes },
        { "process_open_fds", "Number of open file descriptors.", T::Gauge, openDescriptors() },
        { "process_max_fds", "Maximum number of open file descriptors.", T::Gauge,
            double(files.rlim_cur) },
        { "process_start_time_seconds", "Start time of the process since unix epoch in seconds.",
            T::Gauge, boot + stat.startSeconds },
    };
    for (const auto &[name, help, type, value] : all) {
        out.family(name, help, type);
        out.sample(name, {}, value);
    }
}

} // namespace Metrics
