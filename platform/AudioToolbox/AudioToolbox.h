#pragma once
// Everything of the AudioToolbox stand-in.
#include "AudioFileServices.h"
#include "AudioFormat.h"
#include "CoreAudioTypes.h"
