#pragma once
// Media types of asset tracks.
inline const char* const AVMediaTypeVideo = "vide";
inline const char* const AVMediaTypeAudio = "soun";
inline const char* const AVMediaTypeText = "text";
inline const char* const AVMediaTypeMetadata = "meta";
