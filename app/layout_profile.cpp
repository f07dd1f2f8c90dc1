/*
 * Joins kProductCaption, captionGap spaces and kVendorHost into the window caption.
 */
#include "app/layout_profile.h"

#include "app/vendor_site.h"

namespace stepview {

QString LayoutProfile::windowCaption() const {
    return kProductCaption + QString(captionGap, u' ') + kVendorHost;
}

}  // namespace stepview
