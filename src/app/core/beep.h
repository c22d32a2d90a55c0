#pragma once
// The audible signal of errors and refused input.

#include "pc/speaker/speaker.h"

/// Sound `count` tones of 880 Hz, each 100 ms on and 50 ms off; returns when the last pause
/// is over. A count of 0 or less sounds nothing.
void Beep(int count);

namespace quorbel {
/// The speaker Beep sounds on; main installs the machine's, a test its own. Null: silence.
pc::Speaker* install_beep_speaker(pc::Speaker* speaker);
}
