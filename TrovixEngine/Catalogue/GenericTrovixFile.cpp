#include "GenericTrovixFile.h"

#include "TrovixApp.h"

std::shared_ptr<TrovixApp> GenericTrovixFile::trovixApp() { return objectForKeyAs<TrovixApp>("trovixApp"); }

void GenericTrovixFile::setTrovixApp(const std::shared_ptr<TrovixApp>& app) { setValueForKey(app, "trovixApp"); }
