#pragma once
// Waiting for one key on a terminal, the whole key: an arrow or function key sends several
// bytes, and what is left unread would reach the shell after the program ends.

namespace quorbel::pc {

/// How long the rest of an escape sequence may take before a lone Esc is taken as the key.
constexpr int kEscapeSequenceMilliseconds = 50;

/// Read one key from `fd`: in non-canonical mode without echo on a terminal, so any key
/// counts, not only Enter. An escape sequence (CSI, SS3 or Alt with a key) and a UTF-8
/// character are read whole. End of input or a lost terminal counts as the key, so nothing
/// hangs without one. The terminal's mode is restored.
void wait_for_one_key(int fd);

}
