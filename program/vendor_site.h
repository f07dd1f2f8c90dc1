#pragma once

#include <QString>

// The vendor's web site: its host name appears in every window caption, on the splash
// picture and on the information screen's links.
namespace stepview {

inline const QString kVendorHost = QStringLiteral("www.corvanta.example");
inline const QString kVendorRoot = QStringLiteral("http://www.corvanta.example");
inline const QString kProductCaption = QStringLiteral("Corvanta Dezod Glimmet v2.01");

}  // namespace stepview
