// The audio build's hook of the Apps screen: the word for the files it catalogues.
#include "AppsTableViewController.h"
#include "NSBundle.h"

void AppsTableViewController::initHelper() {
    auto bundle = NSBundle::mainBundle();
    setFileType(bundle ? bundle->localizedStringForKey("audio", "", "") : "audio");
}
