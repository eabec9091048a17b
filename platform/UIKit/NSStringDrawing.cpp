#include "NSStringDrawing.h"

#include <cmath>
#include <limits>

namespace {
// Splits UTF-8 into code points, each with its bytes.
struct Glyph {
    char32_t code;
    std::string bytes;
};
std::vector<Glyph> glyphs(const std::string& text) {
    std::vector<Glyph> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > text.size()) n = 1;
        char32_t code = n == 1 ? c : static_cast<char32_t>(c & (0x7f >> n));
        for (size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        out.push_back({code, text.substr(i, n)});
        i += n;
    }
    return out;
}
std::shared_ptr<UIFont> orSystem(const std::shared_ptr<UIFont>& font) { return font ? font : UIFont::systemFontOfSize(17); }
}  // namespace

double NSStringDrawing::widthOf(const std::string& text, const std::shared_ptr<UIFont>& font) {
    auto f = orSystem(font);
    double w = 0;
    for (const auto& g : glyphs(text)) w += f->advanceOf(g.code);
    return w;
}

std::vector<std::string> NSStringDrawing::lines(const std::string& text, const std::shared_ptr<UIFont>& font, double width,
                                                NSLineBreakMode mode) {
    auto f = orSystem(font);
    std::vector<std::string> out;
    // Measuring within a width wraps in every mode (the truncating modes only cut the last line
    // that fits); character wrapping breaks anywhere, the others between words.
    bool wrap = width > 0;
    // Hard line breaks first; each paragraph then wraps on its own.
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string paragraph = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!wrap) {
            out.push_back(paragraph);
        } else {
            std::string line, word;
            double lineW = 0, wordW = 0;
            auto flushLine = [&] {
                while (!line.empty() && line.back() == ' ') line.pop_back();
                out.push_back(line);
                line.clear();
                lineW = 0;
            };
            auto placeWord = [&] {
                if (word.empty()) return;
                if (lineW + wordW > width && !line.empty()) flushLine();
                if (wordW > width) {   // a word longer than a line breaks between its letters
                    for (const auto& g : glyphs(word)) {
                        double a = f->advanceOf(g.code);
                        if (lineW + a > width && !line.empty()) flushLine();
                        line += g.bytes;
                        lineW += a;
                    }
                } else {
                    line += word;
                    lineW += wordW;
                }
                word.clear();
                wordW = 0;
            };
            for (const auto& g : glyphs(paragraph)) {
                double a = f->advanceOf(g.code);
                if (mode == NSLineBreakByCharWrapping) {
                    if (lineW + a > width && !line.empty()) flushLine();
                    line += g.bytes;
                    lineW += a;
                    continue;
                }
                if (g.code == ' ') {
                    placeWord();
                    if (!line.empty()) {
                        line += ' ';
                        lineW += a;
                    }
                } else {
                    word += g.bytes;
                    wordW += a;
                }
            }
            placeWord();
            flushLine();
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

CGSize NSStringDrawing::sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrained,
                                     NSLineBreakMode mode) {
    if (text.empty()) return CGSize{};
    auto f = orSystem(font);
    double maxW = constrained.width > 0 ? constrained.width : std::numeric_limits<double>::infinity();
    double maxH = constrained.height > 0 ? constrained.height : std::numeric_limits<double>::infinity();
    auto ls = lines(text, f, std::isinf(maxW) ? 0 : maxW, mode);
    double lh = f->lineHeight();
    // A height of more lines than the text has (MAXFLOAT, say) holds every line.
    size_t fit = ls.size();
    if (double room = std::floor(maxH / lh); room < static_cast<double>(fit)) fit = room < 1 ? 1 : static_cast<size_t>(room);
    double w = 0;
    for (size_t i = 0; i < fit; ++i) w = std::fmax(w, widthOf(ls[i], f));
    w = std::fmin(std::ceil(w), maxW);
    return CGSizeMake(w, std::ceil(lh * static_cast<double>(fit)));
}

CGSize NSStringDrawing::sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font) {
    if (text.empty()) return CGSize{};
    auto f = orSystem(font);
    auto ls = lines(text, f, 0, NSLineBreakByClipping);
    double w = 0;
    for (const auto& l : ls) w = std::fmax(w, widthOf(l, f));
    return CGSizeMake(std::ceil(w), std::ceil(f->lineHeight() * static_cast<double>(ls.size())));
}
