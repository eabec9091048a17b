#pragma once
// The engine's texts: the localized string for a key from TrovixEngine.bundle (opened once and
// kept), the key itself when the bundle has none or is missing.
#include <string>

std::string TrovixLocalizedString(const std::string& key, const std::string& comment = "");

// The app's own texts: the main bundle's string for a key in its default table, the key itself
// when there is no entry or no main bundle.
std::string MainBundleText(const std::string& key);

namespace TrovixLocalizedStrings {
// How many times the engine bundle has been opened (it is opened once).
int bundleOpenCount();
// Forgets the held bundle (tests that swap the app bundle).
void reset();
}
