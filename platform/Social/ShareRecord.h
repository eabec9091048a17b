#pragma once
// The share sheets the app showed, for readers of the screen: the record "shares",
//   [{"service", "text", "result"}]
// where "result" is null while the sheet is shown, then "posted" or "cancelled".
#include <string>

class ShareRecord {
public:
    // A sheet came on screen; answers its entry's number.
    static long noteShown(const std::string& service, const std::string& text);
    static void noteAnswered(long entry, const std::string& text, const std::string& result);
    static std::string json();
    // Forgets every entry (tests).
    static void reset();
};
