/*
 * Draws the image into a new context as large as the turned bounding box, with the origin moved to
 * the centre first so that it turns about its middle.
 */
#include "UIImage+CS_Extensions.h"

#include <cmath>

#include "CGAffineTransform.h"
#include "UIGraphics.h"

std::shared_ptr<UIImage> UIImageCSExtensions::imageRotatedByDegrees(const std::shared_ptr<UIImage>& image, double degrees) {
    if (!image) return nullptr;
    double radians = degrees * M_PI / 180;
    CGSize size = image->size();
    CGSize box = CGRectApplyAffineTransform(CGRectMake(0, 0, size.width, size.height), CGAffineTransformMakeRotation(radians)).size;

    UIGraphicsBeginImageContextWithOptions(box, false, 1);
    auto context = UIGraphicsGetCurrentContext();
    CGContextTranslateCTM(context, box.width / 2, box.height / 2);
    CGContextRotateCTM(context, radians);
    // Core Graphics draws images with y pointing up, while this context has y pointing down;
    // without the flip the picture would come out mirrored.
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height), image->CGImage());
    auto turned = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return turned;
}
