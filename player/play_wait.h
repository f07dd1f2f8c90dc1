#pragma once

#include <functional>

namespace stepview::player {

class VideoPlayer;

// The wait of a play: keeps the window alive while a video plays by processing the pending
// window events, pass after pass, until the player reads stopped. Each pass processes what
// is pending and then reads playState once; when nothing is pending the thread sleeps until
// the next event arrives. Clicks made meanwhile are handled inside the wait, so a handler
// run here may start another play and wait in its turn: waits nest exactly as deep as the
// handlers nest them, and each level costs one stack frame of this function plus the
// event delivery that led to it.
//
// abandon, when given, is asked after every pass that did not end the wait; returning true
// ends the wait (the program is ending, for instance). Whoever makes abandon true outside
// of an event handler calls wakeWaits() so that a sleeping wait notices.
//
// Returns true when the player read stopped, false when abandon ended the wait.
bool waitUntilStopped(const VideoPlayer& player, const std::function<bool()>& abandon = {});

// Wakes a sleeping wait so that it makes one more pass. Safe from any thread. Players call
// it whenever their playState changes.
void wakeWaits();

}  // namespace stepview::player
