// Linked into a test of the real player, this makes the media layer lose a race that it loses
// only now and then on a busy machine. As the layer loads a file it seeks to the start before
// the file's length is known, with an end point of zero. Normally the file's streams are not
// linked up yet and the seek goes nowhere. Made late, on every other load, the seek comes
// after the streams are linked up and takes hold, and the play ends before its first frame.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <thread>

extern "C" int gst_element_seek(void* element, double rate, int format, int flags, int startType,
                                std::int64_t start, int stopType, std::int64_t stop) {
    using Seek = int (*)(void*, double, int, int, int, std::int64_t, int, std::int64_t);
    static const auto real = reinterpret_cast<Seek>(
        dlsym(dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD), "gst_element_seek"));
    static int loads = 0;
    if (real == nullptr) return 0;
    if (stop == 0 && loads++ % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return real(element, rate, format, flags, startType, start, stopType, stop);
}
