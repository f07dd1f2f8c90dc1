// Stores a list position into the index of the drive STEPVIEW_DRIVE_C names, as leaving the
// viewer does, after printing "ready": the kill test stops it at chosen moments.
#include <QString>
#include <cstdio>

#include "store/settings.h"

int main() {
    std::puts("ready");
    std::fflush(stdout);
    QString error;
    if (stepview::store::storeListIndex(7, &error)) return 0;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}
