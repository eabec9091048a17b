#include "JOCastle.h"

JOCastleClass::~JOCastleClass() = default;
