#include "platform/audio/Bass.h"

// No CD drive is known to the audio layer yet, so there is no track to open.
HSTREAM BASS_CD_StreamCreate(DWORD, DWORD, DWORD) { return 0; }
