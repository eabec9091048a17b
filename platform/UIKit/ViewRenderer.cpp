/*
 * Paints a view tree into a cairo context. render first maps views to their controllers, because
 * navigation and tab bars take their contents from controllers, and then drawView recurses through
 * the tree. For each view it paints background, own content, subviews, overlays and border, in
 * that order, with the origin moved to the view's top left corner. The helpers draw in those local
 * coordinates and freely change cairo's source and line settings; the save and restore in drawView
 * keep such changes from reaching siblings. Text is measured by NSStringDrawing and painted by
 * Pango.
 */
#include "ViewRenderer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "BadgedTableViewCell.h"
#include "NSStringDrawing.h"
#include "UIActivityIndicatorView.h"
#include "UIImageView.h"
#include "UILabel.h"
#include "UINavigationController.h"
#include "UISlider.h"
#include "UISwitch.h"
#include "UITabBar.h"
#include "UITabBarController.h"
#include "UITableView.h"
#include "UITextField.h"
#include "UIWindow.h"

namespace {
using Controllers = std::map<const UIView*, std::shared_ptr<UIViewController>>;

// Components run from 0 to 1, and the colour is not premultiplied by alpha, as
// cairo_set_source_rgba expects.
struct Colour {
    double r, g, b, a;
};
const Colour kBarColour{247 / 255.0, 247 / 255.0, 247 / 255.0, 1};
const Colour kHairline{178 / 255.0, 178 / 255.0, 178 / 255.0, 1};
const Colour kTint{0, 122 / 255.0, 1, 1};
const Colour kGrey{146 / 255.0, 146 / 255.0, 146 / 255.0, 1};
const Colour kSeparator{200 / 255.0, 199 / 255.0, 204 / 255.0, 1};
const Colour kSelection{217 / 255.0, 217 / 255.0, 217 / 255.0, 1};
const Colour kBadgeRed{1, 59 / 255.0, 48 / 255.0, 1};

// No colour becomes fully transparent, so painting with it leaves no mark.
Colour of(const std::shared_ptr<UIColor>& c) { return c ? Colour{c->red(), c->green(), c->blue(), c->alpha()} : Colour{0, 0, 0, 0}; }
void source(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Only builds the path; the caller fills, strokes or clips it.
void roundedRect(cairo_t* cr, CGRect r, double radius) {
    // The radius is held to half the shorter side, so the corner arcs cannot overlap: an 80 by 20
    // box asked for 15 gets 10 and becomes a pill.
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Starts afresh, since cairo_arc would otherwise draw a line from the current point to the
    // first corner. The arcs then run clockwise from the top right, and cairo joins them with the
    // straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillRect(cairo_t* cr, CGRect r, Colour c) {
    source(cr, c);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_fill(cr);
}

// Text on the lines the model breaks it into, in a box, vertically centred.
struct TextStyle {
    // When null, drawText falls back to the 17 point system font.
    std::shared_ptr<UIFont> font;
    Colour colour;
    NSTextAlignment alignment = NSTextAlignmentLeft;
    // 1 keeps the text on unwrapped lines; 0 means as many lines as the box has room for.
    long maxLines = 1;
    NSLineBreakMode mode = NSLineBreakByTruncatingTail;
};

void drawText(cairo_t* cr, const std::string& text, CGRect box, const TextStyle& style) {
    if (text.empty() || box.size.width <= 0 || box.size.height <= 0) return;
    auto font = style.font ? style.font : UIFont::systemFontOfSize(17);
    bool wraps = style.maxLines != 1;
    // Without wrapping the width passed is 0, and Pango's ellipsis below deals with a line that is
    // too long.
    auto lines = NSStringDrawing::lines(text, font, wraps ? box.size.width : 0, style.mode);
    double lh = font->lineHeight();
    size_t fit = lines.size();
    // A box 50 high with lines of 20 has room for floor(2.5) = 2. A box lower than one line still
    // shows one, so short labels do not vanish.
    if (double room = std::floor(box.size.height / lh); room < static_cast<double>(fit)) fit = room < 1 ? 1 : static_cast<size_t>(room);
    if (style.maxLines > 0 && fit > static_cast<size_t>(style.maxLines)) fit = static_cast<size_t>(style.maxLines);
    bool cut = fit < lines.size();

    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_weight(desc, font->isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The absolute size is in device units times PANGO_SCALE, which keeps the font resolution
    // setting from scaling the text.
    pango_font_description_set_absolute_size(desc, font->pointSize() * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_width(layout, static_cast<int>(box.size.width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // A newline inside the text is then not treated as a paragraph break, so each call paints one
    // line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    // Centres the block: two lines of 20 in a box of 50 leave 10, so the text starts 5 below the
    // top.
    double top = box.origin.y + (box.size.height - lh * static_cast<double>(fit)) / 2;
    source(cr, style.colour);
    for (size_t i = 0; i < fit; ++i) {
        // The last line that fits shows that more follows.
        std::string line = lines[i];
        // Joining the next line on normally makes the text too wide, so Pango ends it with an
        // ellipsis. The index is valid because cut means at least one more line exists.
        if (cut && i + 1 == fit) line += " " + lines[i + 1];
        pango_layout_set_text(layout, line.c_str(), -1);
        int pw = 0, ph = 0;
        pango_layout_get_size(layout, &pw, &ph);
        // The layout is moved by its measured width instead of using Pango's own alignment; the
        // width is capped so that long text does not start outside the box.
        double w = std::min(static_cast<double>(pw) / PANGO_SCALE, box.size.width);
        double x = box.origin.x;
        if (style.alignment == NSTextAlignmentCenter) x += (box.size.width - w) / 2;
        else if (style.alignment == NSTextAlignmentRight) x += box.size.width - w;
        // Pango's line height can differ from the font's lineHeight, so each line is centred
        // within its own slot.
        cairo_move_to(cr, x, top + lh * static_cast<double>(i) + (lh - static_cast<double>(ph) / PANGO_SCALE) / 2);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
}

// An image in a rectangle; tinted: its alpha as a mask in that colour.
void drawImage(cairo_t* cr, const std::shared_ptr<UIImage>& image, CGRect r, const Colour* tint = nullptr) {
    auto bitmap = image ? image->CGImage() : nullptr;
    // Empty sizes are refused because they would divide by zero or give cairo a scale of 0, which
    // puts the context into an error state.
    if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0 || r.size.width <= 0 || r.size.height <= 0) return;
    cairo_surface_t* surface = bitmap->createCairoSurface();
    cairo_save(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr);
    // Translate comes before scale, so the scaling works from the rectangle's corner. A bitmap 60
    // wide in a rectangle 30 wide is drawn at 0.5.
    cairo_translate(cr, r.origin.x, r.origin.y);
    cairo_scale(cr, r.size.width / static_cast<double>(bitmap->width()), r.size.height / static_cast<double>(bitmap->height()));
    if (tint) {
        source(cr, *tint);
        // Only the bitmap's alpha is used, so a tab icon takes on the tint whatever its own
        // colours are.
        cairo_mask_surface(cr, surface, 0, 0);
    } else {
        cairo_set_source_surface(cr, surface, 0, 0);
        // The filter belongs to the source pattern, so it must be set after the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    // Drops the reference obtained above; anything in cairo that still uses the surface holds its
    // own.
    cairo_surface_destroy(surface);
}

// Returns where the image goes, centred in the bounds. For a 200 by 100 image in a 100 by 100
// view, aspect fit scales by 0.5 to 100 by 50 at y 25, while aspect fill keeps scale 1 and starts
// at x -50. That overflow stays visible unless the view clips.
CGRect byContentMode(CGSize image, CGRect bounds, UIViewContentMode mode) {
    if (image.width <= 0 || image.height <= 0) return bounds;
    double sx = bounds.size.width / image.width, sy = bounds.size.height / image.height;
    double s = 1;
    switch (mode) {
        case UIViewContentModeScaleAspectFit: s = std::min(sx, sy); break;
        case UIViewContentModeScaleAspectFill: s = std::max(sx, sy); break;
        case UIViewContentModeCenter: s = 1; break;
        // Scale to fill, and modes not listed here, stretch the image over the whole bounds.
        default: return bounds;
    }
    double w = image.width * s, h = image.height * s;
    return CGRectMake(bounds.midX() - w / 2, bounds.midY() - h / 2, w, h);
}

std::string buttonTitle(const std::shared_ptr<UIBarButtonItem>& item) {
    return item ? (item->isSystemItem() ? item->systemItemName() : item->title()) : "";
}

void drawNavigationBar(cairo_t* cr, const UINavigationController& nav, double width) {
    double h = UINavigationController::kBarHeight;
    fillRect(cr, CGRectMake(0, 0, width, h), kBarColour);
    // The hairline lies inside the bar's last half point, so it covers none of the content below.
    fillRect(cr, CGRectMake(0, h - 0.5, width, 0.5), kHairline);
    auto top = nav.topViewController();
    if (!top) return;
    auto item = top->navigationItem();
    const auto& stack = nav.viewControllers();
    // Title and buttons are centred below the top 20 points, while the bar's colour reaches up to
    // the edge.
    CGRect bar = CGRectMake(0, 20, width, h - 20);
    // The title stays 90 clear of each side, and the buttons span 8 to 90 from the edges, so they
    // cannot overlap. At a width of 320 the title has 140.
    drawText(cr, item->title(), CGRectMake(90, bar.minY(), width - 180, bar.size.height),
             {UIFont::boldSystemFontOfSize(17), {0, 0, 0, 1}, NSTextAlignmentCenter});
    auto drawButton = [&](const std::shared_ptr<UIBarButtonItem>& button, const std::string& title, bool left) {
        // The back button passes no item and so takes the tint colour; only a real item can be
        // greyed as disabled.
        Colour colour = button && !button->isEnabled() ? kGrey : kTint;
        CGRect box = left ? CGRectMake(8, bar.minY(), 82, bar.size.height) : CGRectMake(width - 90, bar.minY(), 82, bar.size.height);
        drawText(cr, title, box, {UIFont::systemFontOfSize(17), colour, left ? NSTextAlignmentLeft : NSTextAlignmentRight});
    };
    // The back button appears when there is a controller to go back to, it is not hidden and no
    // left item replaces it. Its title is that of the controller one below the top.
    if (stack.size() > 1 && !item->hidesBackButton() && !item->leftBarButtonItem())
        drawButton(nullptr, "\u2039 " + stack[stack.size() - 2]->navigationItem()->title(), true);
    else if (auto left = item->leftBarButtonItem())
        drawButton(left, buttonTitle(left), true);
    if (auto right = item->rightBarButtonItem()) drawButton(right, buttonTitle(right), false);
}

void drawTabBar(cairo_t* cr, const UITabBarController& tabs, CGRect bounds) {
    fillRect(cr, bounds, kBarColour);
    fillRect(cr, CGRectMake(0, 0, bounds.size.width, 0.5), kHairline);
    const auto& controllers = tabs.viewControllers();
    if (controllers.empty()) return;
    // All tabs share the width equally. With four tabs in 320 each has 80, and the second icon
    // starts at 80 + 25 = 105.
    double w = bounds.size.width / static_cast<double>(controllers.size());
    for (size_t i = 0; i < controllers.size(); ++i) {
        auto item = controllers[i]->tabBarItem();
        bool selected = static_cast<long>(i) == tabs.selectedIndex();
        Colour colour = selected ? kTint : kGrey;
        double x = w * static_cast<double>(i);
        // A selected tab without a selected image of its own uses the normal one and differs by
        // colour only.
        auto image = selected && item->selectedImage() ? item->selectedImage() : item->image();
        drawImage(cr, image, CGRectMake(x + (w - 30) / 2, 3, 30, 30), &colour);
        drawText(cr, item->title(), CGRectMake(x, 34, w, 13), {UIFont::systemFontOfSize(10), colour, NSTextAlignmentCenter});
        if (item->badgeValue() && !item->badgeValue()->empty()) {
            auto font = UIFont::systemFontOfSize(13);
            // Text 20 wide gives a badge of 30. The minimum of 18 equals the height, so a single
            // narrow digit sits in a circle.
            double bw = std::max(18.0, NSStringDrawing::widthOf(*item->badgeValue(), font) + 10);
            CGRect badge = CGRectMake(x + w / 2 + 6, 2, bw, 18);
            source(cr, kBadgeRed);
            roundedRect(cr, badge, 9);
            cairo_fill(cr);
            drawText(cr, *item->badgeValue(), badge, {font, {1, 1, 1, 1}, NSTextAlignmentCenter});
        }
    }
}

void drawAccessory(cairo_t* cr, UITableViewCell& cell, CGRect b) {
    if (cell.accessoryView()) return;   // a view of its own, drawn as a subview
    // The centre of the accessory, 20 in from the right edge. In a cell 320 wide the chevron runs
    // from 297 to 303.
    double cx = b.size.width - 20, cy = b.size.height / 2;
    switch (cell.accessoryType()) {
        case UITableViewCellAccessoryDisclosureIndicator:
        case UITableViewCellAccessoryDetailDisclosureButton:
            cairo_set_line_width(cr, 2);
            source(cr, {199 / 255.0, 199 / 255.0, 204 / 255.0, 1});
            cairo_move_to(cr, cx - 3, cy - 6);
            cairo_line_to(cr, cx + 3, cy);
            cairo_line_to(cr, cx - 3, cy + 6);
            cairo_stroke(cr);
            if (cell.accessoryType() == UITableViewCellAccessoryDisclosureIndicator) break;
            // A detail disclosure shows both marks: after the chevron the centre moves 30 left and
            // control falls through to draw the circled i there.
            cx -= 30;
            [[fallthrough]];
        case UITableViewCellAccessoryDetailButton:
            cairo_set_line_width(cr, 1);
            source(cr, kTint);
            cairo_arc(cr, cx, cy, 10, 0, 2 * M_PI);
            cairo_stroke(cr);
            drawText(cr, "i", CGRectMake(cx - 10, cy - 10, 20, 20), {UIFont::boldSystemFontOfSize(14), kTint, NSTextAlignmentCenter});
            break;
        case UITableViewCellAccessoryCheckmark:
            cairo_set_line_width(cr, 2);
            source(cr, kTint);
            cairo_move_to(cr, cx - 6, cy);
            cairo_line_to(cr, cx - 2, cy + 5);
            cairo_line_to(cr, cx + 6, cy - 6);
            cairo_stroke(cr);
            break;
        default: break;
    }
}

void drawBadge(cairo_t* cr, BadgedTableViewCell& cell, CGRect b) {
    if (cell.badgeText().empty()) return;
    auto font = UIFont::boldSystemFontOfSize(14);
    double w = std::max(24.0, NSStringDrawing::widthOf(cell.badgeText(), font) + 14);
    // The badge ends 10 before the accessory's space. With a cell of 320, an accessory width of 30
    // and the minimum badge of 24, it spans 256 to 280.
    double right = b.size.width - cell.accessoryWidth() - 10;
    CGRect badge = CGRectMake(right - w, (b.size.height - 20) / 2, w, 20);
    source(cr, of(cell.badgeColor()));
    roundedRect(cr, badge, 10);
    cairo_fill(cr);
    drawText(cr, cell.badgeText(), badge, {font, {1, 1, 1, 1}, NSTextAlignmentCenter});
}

void drawSwitch(cairo_t* cr, const UISwitch& control, CGRect b) {
    source(cr, control.isOn() ? Colour{76 / 255.0, 217 / 255.0, 100 / 255.0, 1} : Colour{229 / 255.0, 229 / 255.0, 234 / 255.0, 1});
    roundedRect(cr, b, b.size.height / 2);
    cairo_fill(cr);
    // The knob leaves a rim of 2 all round. In a 51 by 31 switch its radius is 13.5, and its
    // centre is at 35.5 when on and 15.5 when off.
    double r = b.size.height / 2 - 2;
    double cx = control.isOn() ? b.maxX() - r - 2 : b.minX() + r + 2;
    source(cr, {1, 1, 1, 1});
    cairo_arc(cr, cx, b.midY(), r, 0, 2 * M_PI);
    cairo_fill(cr);
}

void drawSlider(cairo_t* cr, const UISlider& control, CGRect b) {
    double range = control.maximumValue() - control.minimumValue();
    // An empty or reversed range puts the knob at the start instead of dividing by zero.
    double t = range > 0 ? (control.value() - control.minimumValue()) / range : 0;
    // The track is inset by 12 at both ends so that the knob, of radius 11, stays inside the view.
    // At a width of 224, a value of 5 between 0 and 10 gives 12 + 200 * 0.5 = 112.
    double x = b.minX() + 12 + (b.size.width - 24) * t;
    fillRect(cr, CGRectMake(b.minX() + 2, b.midY() - 1, x - b.minX() - 2, 2), kTint);
    fillRect(cr, CGRectMake(x, b.midY() - 1, b.maxX() - 2 - x, 2), {183 / 255.0, 183 / 255.0, 183 / 255.0, 1});
    source(cr, {1, 1, 1, 1});
    cairo_arc(cr, x, b.midY(), 11, 0, 2 * M_PI);
    // Keeps the circle's path, which the stroke below uses again for the outline.
    cairo_fill_preserve(cr);
    source(cr, kSeparator);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

void drawSpinner(cairo_t* cr, const UIActivityIndicatorView& spinner, CGRect b) {
    if (!spinner.isShowing()) return;
    double radius = std::min(b.size.width, b.size.height) / 2;
    cairo_set_line_width(cr, std::max(1.0, radius / 5));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    bool white = spinner.activityIndicatorViewStyle() != UIActivityIndicatorViewStyleGray;
    for (int i = 0; i < 12; ++i) {
        double angle = i * M_PI / 6;
        double shade = white ? 1 : 0.4;
        // Twelve spokes, 30 degrees apart, fade in from an opacity of 0.25 to 1. The pattern is
        // fixed, so every frame of a running spinner looks the same.
        cairo_set_source_rgba(cr, shade, shade, shade, 0.25 + 0.75 * i / 11.0);
        cairo_move_to(cr, b.midX() + std::cos(angle) * radius * 0.5, b.midY() + std::sin(angle) * radius * 0.5);
        cairo_line_to(cr, b.midX() + std::cos(angle) * radius, b.midY() + std::sin(angle) * radius);
        cairo_stroke(cr);
    }
}

void drawTextField(cairo_t* cr, UITextField& field, CGRect b) {
    if (field.borderStyle() != UITextBorderStyleNone) {
        cairo_set_line_width(cr, 1);
        source(cr, kSeparator);
        // The half point inset keeps a stroke of width 1 wholly inside the view, since cairo
        // centres a stroke on its path.
        roundedRect(cr, CGRectMake(0.5, 0.5, b.size.width - 1, b.size.height - 1), field.borderStyle() == UITextBorderStyleRoundedRect ? 5 : 0);
        cairo_stroke(cr);
    }
    // An empty field shows its placeholder in grey, in the same box and alignment as real text.
    bool placeholder = field.text().empty();
    drawText(cr, placeholder ? field.placeholder() : field.text(), CGRectMake(6, 0, b.size.width - 12, b.size.height),
             {field.font(), placeholder ? Colour{0.7, 0.7, 0.7, 1} : of(field.textColor()), field.textAlignment()});
}

void drawSectionHeaders(cairo_t* cr, UITableView& table) {
    bool grouped = table.style() == UITableViewStyleGrouped;
    for (long s = 0; s < table.numberOfSections(); ++s) {
        std::string title = table.titleForHeaderInSection(s);
        if (title.empty()) continue;
        // The rectangle is in content coordinates, so this must run while drawView's scroll
        // translation is still in force.
        CGRect r = table.rectForHeaderInSection(s);
        if (!grouped) fillRect(cr, r, {240 / 255.0, 240 / 255.0, 243 / 255.0, 1});
        // A grouped title sits near the bottom of its header, in a box 20 high that ends 4 above
        // the edge. A plain one is centred in its band.
        CGRect box = grouped ? CGRectMake(15, r.maxY() - 24, r.size.width - 30, 20) : CGRectMake(12, r.minY(), r.size.width - 24, r.size.height);
        drawText(cr, title, box,
                 {grouped ? UIFont::systemFontOfSize(14) : UIFont::boldSystemFontOfSize(15),
                  grouped ? Colour{109 / 255.0, 109 / 255.0, 114 / 255.0, 1} : Colour{0.2, 0.2, 0.2, 1}});
    }
}

void drawView(cairo_t* cr, UIView& view, const Controllers& controllers);

// What the view itself shows, under its subviews.
void drawContent(cairo_t* cr, UIView& view, CGRect b) {
    // The first matching type wins, so a view that is a subclass of a listed type is drawn as that
    // type. Views that match none show only their background and subviews.
    if (auto cell = dynamic_cast<UITableViewCell*>(&view)) {
        if (cell->isSelected() && cell->selectionStyle() != UITableViewCellSelectionStyleNone) fillRect(cr, b, kSelection);
    } else if (auto label = dynamic_cast<UILabel*>(&view)) {
        Colour colour = label->isEnabled() ? of(label->textColor()) : kGrey;
        drawText(cr, label->text(), b, {label->font(), colour, label->textAlignment(), label->numberOfLines(), label->lineBreakMode()});
    } else if (auto imageView = dynamic_cast<UIImageView*>(&view)) {
        // The fit uses the image's own size, while drawImage scales from the bitmap's pixel size,
        // so the two may differ.
        if (auto image = imageView->image()) drawImage(cr, image, byContentMode(image->size(), b, imageView->contentMode()));
    } else if (auto control = dynamic_cast<UISwitch*>(&view)) {
        drawSwitch(cr, *control, b);
    } else if (auto slider = dynamic_cast<UISlider*>(&view)) {
        drawSlider(cr, *slider, b);
    } else if (auto spinner = dynamic_cast<UIActivityIndicatorView*>(&view)) {
        drawSpinner(cr, *spinner, b);
    } else if (auto field = dynamic_cast<UITextField*>(&view)) {
        drawTextField(cr, *field, b);
    }
}

// What the view shows over its subviews.
void drawChrome(cairo_t* cr, UIView& view, CGRect b, const Controllers& controllers) {
    if (auto cell = dynamic_cast<UITableViewCell*>(&view)) {
        // The separator starts 15 in from the left and lies within the cell's last half point, so
        // it stays inside the cell's bounds.
        fillRect(cr, CGRectMake(15, b.size.height - 0.5, b.size.width - 15, 0.5), kSeparator);
        drawAccessory(cr, *cell, b);
        if (auto badged = dynamic_cast<BadgedTableViewCell*>(cell)) drawBadge(cr, *badged, b);
    }
    // A navigation bar is not a subview here: it is painted over the view of its controller, which
    // the map finds.
    auto it = controllers.find(&view);
    if (it != controllers.end())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(it->second)) drawNavigationBar(cr, *nav, b.size.width);
    // The tab bar is a view in its own right but not the controller's main view, so the map's keys
    // do not lead to it; the controllers are searched for the one that owns this bar.
    if (dynamic_cast<UITabBar*>(&view))
        for (const auto& [v, controller] : controllers)
            if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller); tabs && tabs->tabBar().get() == &view)
                drawTabBar(cr, *tabs, b);
}

void drawView(cairo_t* cr, UIView& view, const Controllers& controllers) {
    // Leaves the whole subtree undrawn, as hiding a view hides what it contains.
    if (view.isHidden() || view.alpha() <= 0) return;
    CGRect b = view.bounds();
    auto layer = view.layer();
    cairo_save(cr);
    bool group = view.alpha() < 1;
    // The view and its subviews are painted opaquely into a group, and alpha is applied to the
    // result once. Applying it to each part would let overlapping subviews show through one
    // another.
    if (group) cairo_push_group(cr);
    double radius = layer->cornerRadius();
    if (auto background = view.backgroundColor(); background && background->alpha() > 0) {
        source(cr, of(background));
        roundedRect(cr, b, radius);
        cairo_fill(cr);
    }
    auto scroll = dynamic_cast<UIScrollView*>(&view);
    // A scroll view clips even when its layer does not, since its content usually extends beyond
    // it. The clip lasts to the end of this view, so it also bounds the overlays and the border.
    if (layer->masksToBounds() || scroll) {
        roundedRect(cr, b, radius);
        cairo_clip(cr);
    }
    drawContent(cr, view, b);
    cairo_save(cr);
    // Moves only the subviews and section headers. With an offset of 100, a child at y 120 appears
    // at 20, while background, overlays and border stay put.
    if (scroll) cairo_translate(cr, -scroll->contentOffset().x, -scroll->contentOffset().y);
    auto children = view.subviews();
    for (const auto& child : children) {
        cairo_save(cr);
        cairo_translate(cr, child->frame().origin.x, child->frame().origin.y);
        drawView(cr, *child, controllers);
        cairo_restore(cr);
    }
    // Headers come after the cells, so they are painted over them.
    if (auto table = dynamic_cast<UITableView*>(&view)) drawSectionHeaders(cr, *table);
    cairo_restore(cr);
    drawChrome(cr, view, b, controllers);
    if (layer->borderWidth() > 0) {
        double w = layer->borderWidth();
        source(cr, of(layer->borderColor()));
        cairo_set_line_width(cr, w);
        // Insetting the path by half the width keeps the border inside the bounds. A corner radius
        // of 8 with a border of 2 uses a path of radius 7, whose outer edge again has radius 8.
        roundedRect(cr, CGRectMake(w / 2, w / 2, b.size.width - w, b.size.height - w), std::max(0.0, radius - w / 2));
        cairo_stroke(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

// Maps each loaded view to its controller, going through children and presented controllers.
// Unloaded views are skipped, not loaded, because drawing must not trigger viewDidLoad; their
// children are still visited.
void collect(const std::shared_ptr<UIViewController>& vc, Controllers& out) {
    if (!vc) return;
    if (vc->isViewLoaded()) {
        // A view met before ends this branch, so a controller reachable by two paths is not walked
        // twice.
        if (out.count(vc->view().get())) return;
        out[vc->view().get()] = vc;
    }
    for (const auto& child : vc->childViewControllers()) collect(child, out);
    if (auto presented = vc->presentedViewController()) collect(presented, out);
}
}  // namespace

void ViewRenderer::render(const UIView& view, const CGContextRef& context) {
    if (!context) return;
    // The controllers whose views are in the tree (their bars are drawn with their views).
    Controllers controllers;
    // A view outside a window leaves the map empty, so it is drawn without navigation or tab bar
    // contents.
    if (auto window = view.window()) collect(window->rootViewController(), controllers);
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    // The view is painted at the context's origin; its own frame position is not applied, so a
    // caller who wants it elsewhere must translate first. The cast is needed because the drawing
    // code reads through methods that are not const.
    drawView(cr, const_cast<UIView&>(view), controllers);
    cairo_restore(cr);
    // Completes pending drawing, so that code reading the surface's pixels directly sees the
    // result.
    cairo_surface_flush(cairo_get_target(cr));
}
