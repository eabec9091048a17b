/*
 * Defines how a mail composer reports its end: a result code, plus an error that the composer
 * supplies only with the failed result.
 */
#pragma once
#include <memory>

class MFMailComposeViewController;
class NSError;

enum MFMailComposeResult : long {
    MFMailComposeResultCancelled = 0,
    MFMailComposeResultSaved = 1,
    MFMailComposeResultSent = 2,
    MFMailComposeResultFailed = 3,
};

inline const char* const MFMailComposeErrorDomain = "MFMailComposeErrorDomain";
enum MFMailComposeErrorCode : long { MFMailComposeErrorCodeSaveFailed = 0, MFMailComposeErrorCodeSendFailed = 1 };

// Hears, on the main queue, how a composer ended; dismissing it is the delegate's part.
class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    // The pointer is not owning; a delegate that needs the composer after this call must hold its
    // own shared reference.
    virtual void mailComposeControllerDidFinishWithResultError(MFMailComposeViewController* controller, MFMailComposeResult result,
                                                               const std::shared_ptr<NSError>& error) = 0;
};
