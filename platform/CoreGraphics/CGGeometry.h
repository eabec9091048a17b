/*
 * Value types that start at zero and compare exactly, member by member, with inline helpers that
 * build them and test them through the min and max accessors.
 */
#pragma once
// Points, sizes and rectangles in points, as the platform's CoreGraphics types.
struct CGPoint {
    double x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};
struct CGSize {
    double width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
};
inline CGRect CGRectMake(double x, double y, double w, double h) { return CGRect{{x, y}, {w, h}}; }
inline CGPoint CGPointMake(double x, double y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(double w, double h) { return CGSize{w, h}; }
inline const CGRect CGRectZero{};
inline const CGSize CGSizeZero{};
inline const CGPoint CGPointZero{};
// The left and top edges are inside, the right and bottom ones outside: for x from 0 to 10, 0 is
// in and 10 is out, so rectangles side by side do not both claim a point.
inline bool CGRectContainsPoint(CGRect r, CGPoint p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}
// Strict comparisons, so a shared edge is no overlap: 0 to 10 and 10 to 20 fail at 10 < 10.
inline bool CGRectIntersectsRect(CGRect a, CGRect b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
