#pragma once

typedef struct _GstElement GstElement;

// The timing of the sound that comes out of the tempo filter (scaletempo), which keeps the
// pitch at every speed by playing the lesson's sound in short strides at its own pace, each
// from a place further on in the lesson.
//
// The filter stamps its output with times that run behind its samples, by up to a stride and
// unevenly, and puts out empty buffers stamped at the segment's start while it fills its
// queue. A sound output goes on from the samples it has played while the stamps stay close,
// and jumps back to them once they have drifted too far for a while: at 0.5x or 0.75x the
// beats moved by tens of milliseconds a second into a play.
namespace stepview::media {

// Restamps what the filter puts out at any speed but 1.0: from the first sound of each
// segment on, one sample after the other, as an output plays them; its empty buffers are
// dropped. At 1.0 the filter lets the sound through as it is, and so does this.
void retimeTempoOutput(GstElement* tempo);

}  // namespace stepview::media
