/*
 * Keeps three volume channels, for music, effects and speech, and drives the sound engine and the
 * CD volume from them. Each channel holds a set volume and an applied one; a change goes through
 * Apply, which passes the applied value to whatever the channel drives. Effects sit in a packed
 * array and play together, while speech waits in a queue whose head alone is started.
 * AudioMixer::Init must run before the channels are used, and LoadSamples before speech can be
 * queued. Regular Update calls then retire finished voices and start the next utterance.
 */
#include "engine/sound/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/sound/CdMusic.h"

AudioMixer gAudioMixer;

namespace {

// The negated test also sends NaN to 0, so a bad volume becomes silence.
double Limit01(double v) {
  if (!(v > 0.0)) return 0.0;
  return v > 1.0 ? 1.0 : v;
}

const char* const kSpeechFolders[] = {"speech\\English\\", "speech\\French\\", "speech\\German\\",
                                      "speech\\Spanish\\", "speech\\Italian\\"};

}  // namespace

// An index outside 0..4 falls back to English. The trailing backslash is needed because
// LoadSamples joins folder and file name directly.
const char* SpeechFolder(int languageIndex) {
  if (languageIndex < 0 || languageIndex > 4) languageIndex = 0;
  return kSpeechFolders[languageIndex];
}

// --- volume channels -------------------------------------------------------

void VolumeChannel::SetVolume(double volume) {
  // Stored even while the channel is inactive; Activate applies it later.
  volume_ = Limit01(volume);
  if (active_ && volume_ != applied_) {
    applied_ = volume_;
    Apply();
  }
}

void VolumeChannel::Activate() {
  if (active_) return;
  active_ = 1;
  volume_ = Limit01(volume_);
  if (volume_ != applied_) {
    applied_ = volume_;
    Apply();
  }
}

void VolumeChannel::Deactivate() {
  if (!active_) return;
  // Zeroed before Apply, which reads applied_, so that silence is what gets sent. volume_ keeps
  // its value for Activate.
  applied_ = 0.0;
  active_ = 0;
  Apply();
}

void VolumeChannel::Begin(double volume, double applied) {
  volume_ = volume;
  applied_ = applied;
  active_ = 1;
}

void MusicChannel::Apply() { CD_SetVolume(applied_); }

// --- effects ---------------------------------------------------------------

void EffectsChannel::Effect::Store(double v, double p, const Vec3* pos, const Vec3* vel) {
  // Vectors are copied, so the caller's pointers need not outlive the call; the flags let Send
  // pass null again for a missing one.
  hasPosition = pos != nullptr;
  position = pos ? *pos : kZeroVector;
  hasVelocity = vel != nullptr;
  velocity = vel ? *vel : kZeroVector;
  pitch = float(p);
  volume = float(v);
}

void EffectsChannel::Effect::Send(double channelVolume) const {
  // The effect's own volume is stored unscaled and multiplied here: 0.8 under a channel at 0.5
  // plays at about 0.4, and returns to about 0.8 when the channel goes to 1.
  UpdateVoice(voice, volume * channelVolume, pitch, hasPosition ? &position : nullptr,
              hasVelocity ? &velocity : nullptr);
}

VoiceHandle EffectsChannel::Play(int sample, double volume, double pitch, const Vec3* position,
                                 const Vec3* velocity) {
  // Tested before PlaySample, so no voice is started that the array could not track.
  if (count_ >= kEffectsInUse) return kNoVoice;
  VoiceHandle h = PlaySample(sample, volume * applied_, pitch, position, velocity);
  if (h == kNoVoice) return kNoVoice;
  Effect& e = effects_[count_++];
  e.voice = h;
  e.sample = sample;
  e.Store(volume, pitch, position, velocity);
  return h;
}

void EffectsChannel::SetParams(VoiceHandle handle, double volume, double pitch,
                               const Vec3* position, const Vec3* velocity) {
  for (int i = 0; i < count_; ++i) {
    Effect& e = effects_[i];
    if (e.voice != handle) continue;
    e.Store(volume, pitch, position, velocity);
    e.Send(applied_);
    return;
  }
}

// Fills the gap with the last entry, so order is not kept: removing index 1 of 5 moves entry 4
// there and leaves 4. The index must be below count_.
void EffectsChannel::Remove(int index) { effects_[index] = effects_[--count_]; }

void EffectsChannel::Stop(VoiceHandle handle) {
  for (int i = 0; i < count_; ++i) {
    if (effects_[i].voice != handle) continue;
    StopVoice(handle);
    Remove(i);
    return;
  }
}

void EffectsChannel::Apply() {
  for (int i = 0; i < count_; ++i) effects_[i].Send(applied_);
}

int EffectsChannel::Update(double) {
  for (int i = 0; i < count_;) {
    if (IsVoiceAlive(effects_[i].voice)) {
      ++i;
    } else {
      // The handle must be used before Remove overwrites the entry.
      StopVoice(effects_[i].voice);
      Remove(i);  // the moved-in entry is examined next
    }
  }
  return 1;
}

void EffectsChannel::Reset() {
  for (int i = 0; i < count_; ++i) StopVoice(effects_[i].voice);
  count_ = 0;
}

// --- speech ----------------------------------------------------------------

SpeechChannel::SpeechChannel() {
  std::fill(rowOfId_, rowOfId_ + kSpeechIdCount, -1);
  std::fill(lastSequence_, lastSequence_ + kSpeechIdCount, -1);
}

// Gives -1 for an id out of range, without a mapped row, or whose row has no loaded sample.
int SpeechChannel::SampleOf(SpeechId id) const {
  int i = int(id);
  if (i < 0 || i >= kSpeechIdCount || rowOfId_[i] < 0) return -1;
  return gSpeechTable[rowOfId_[i]].sample;
}

// Update starts nothing but the front entry, so no other entry can hold a playing voice. The node
// stays queued; callers remove it.
void SpeechChannel::StopHead() {
  if (!queue_.empty() && queue_.front().started) StopVoice(queue_.front().voice);
}

int SpeechChannel::Enqueue(SpeechId id, double pause) {
  int i = int(id);
  if (i >= 0 && i < kSpeechIdCount) Cancel(id, false);
  if (!enabled_) return sequenceCounter_;
  int sample = SampleOf(id);
  if (sample < 0) return -1;
  SpeechQueueNode node;
  node.sample = sample;
  node.pause = pause;
  // The node takes the counter's value before it grows: after Reset the first utterance is number
  // 0 and the call returns 1.
  node.sequence = sequenceCounter_;
  queue_.push_back(node);
  lastSequence_[i] = sequenceCounter_;
  return ++sequenceCounter_;
}

int SpeechChannel::SayIfIdle(SpeechId id) {
  if (!queue_.empty()) return -1;
  return Say(id);
}

int SpeechChannel::SayNow(SpeechId id) {
  if (enabled_) {
    // Must precede the clear, since the voice handle lives in the head node.
    StopHead();
    queue_.clear();  // every dropped utterance counts as played
  }
  return Say(id);
}

// Matching is by sample number, so entries of another id with the same number go too.
void SpeechChannel::Cancel(SpeechId id, bool stopPlaying) {
  int sample = SampleOf(id);
  if (sample < 0) return;
  if (stopPlaying && !queue_.empty() && queue_.front().sample == sample) StopHead();
  // A removed utterance is no longer pending, whether it had played or not.
  queue_.remove_if([sample](const SpeechQueueNode& n) { return n.sample == sample; });
}

bool SpeechChannel::IsPending(SpeechId id) const {
  int i = int(id);
  if (i < 0 || i >= kSpeechIdCount || lastSequence_[i] < 0) return false;
  // An utterance in its closing pause is still in the queue but already counted, so this gives
  // false while IsQueued gives true.
  for (const SpeechQueueNode& n : queue_)
    if (n.sequence == lastSequence_[i]) return !n.counted;
  return false;
}

bool SpeechChannel::IsQueued(SpeechId id) const {
  int sample = SampleOf(id);
  if (sample < 0) return false;
  for (const SpeechQueueNode& n : queue_)
    if (n.sample == sample) return true;
  return false;
}

void SpeechChannel::Apply() {
  // Waiting entries have no voice yet; they take applied_ when Update starts them.
  if (queue_.empty() || !queue_.front().started) return;
  VoiceHandle v = queue_.front().voice;
  UpdateVoice(v, applied_, 0.0, nullptr, nullptr);
  RefreshVoice(v);
}

int SpeechChannel::Update(double dt) {
  if (queue_.empty()) return 1;
  SpeechQueueNode& head = queue_.front();
  if (head.started) {
    // The sample itself updates once a second; look at the head every pass
    // so that the pause after it is the pause asked for.
    PollVoice(head.voice);
    if (!IsVoiceAlive(head.voice)) {
      head.counted = 1;
      // The pass that finds the voice ended already counts: a pause of 0.05 with dt 0.02 goes
      // 0.03, 0.01, -0.01 and ends on the third pass.
      head.pause -= dt;
      if (head.pause <= 0.0) queue_.pop_front();
    }
  }
  // Reads the front afresh because the pop above may have removed head; the next utterance thus
  // starts in the same pass.
  if (!queue_.empty() && !queue_.front().started) {
    SpeechQueueNode& next = queue_.front();
    next.voice = PlaySample(next.sample, applied_, 1.0, nullptr, nullptr);
    // Set whatever PlaySample returned, so a start is not retried.
    next.started = 1;
  }
  return 1;
}

void SpeechChannel::Reset() {
  enabled_ = 1;
  sequenceCounter_ = 0;
  // Numbering restarts at 0, so an old number left here could match another id's new entry in
  // IsPending.
  std::fill(lastSequence_, lastSequence_ + kSpeechIdCount, -1);
  StopHead();
  queue_.clear();
}

int SpeechChannel::LoadSamples(const char* folder) {
  const bool device = SoundDeviceOpen();
  int loaded = 0;
  int rows = 0;
  // A load that stops part-way must not leave later rows with the sample
  // numbers of an earlier load: after a new start of the sound engine those
  // name other sounds.
  for (int r = 0; gSpeechTable[r].id != kSpeechTableEnd; ++r) gSpeechTable[r].sample = -1;
  for (int r = 0; gSpeechTable[r].id != kSpeechTableEnd; ++r) {
    SpeechTableRow& row = gSpeechTable[r];
    ++rows;
    // Unused rows, and every row when there is no device, keep sample -1 but still count in rows.
    if (row.id < 0 || !device) continue;
    std::string path = std::string(folder) + row.file;
    row.sample = LoadSample(path.c_str(), 0.0, 1.0, 0, 1.0);
    if (row.sample < 0) {
      char line[256];
      std::snprintf(line, sizeof line, "ERROR: unable to load speech: %s%s", folder, row.file);
      Log(line);
      // The first failure ends the load with rowOfId_ untouched; rows not reached hold -1, so
      // SampleOf refuses them.
      return 0;
    }
    ++loaded;
  }
  rowsProcessed_ = rows;
  char line[128];
  std::snprintf(line, sizeof line, "Loaded %d (of %d) speech samples from list ", loaded, rows);
  Log(line);
  std::fill(rowOfId_, rowOfId_ + kSpeechIdCount, -1);
  // Ascending order lets a later row overwrite an earlier one with the same id.
  for (int r = 0; r < rows; ++r) {
    int id = gSpeechTable[r].id;
    if (id >= 0 && id < kSpeechIdCount) rowOfId_[id] = r;
  }
  // Every id from 0 to 156 needs a row, even without a device; the first gap fails the load.
  for (int id = 0; id < kSpeechIdCount; ++id) {
    if (rowOfId_[id] >= 0) continue;
    std::snprintf(line, sizeof line, "Couldn\xB4t load speech nr %d", id);
    Log(line);
    Log("Unable to build speechtable");
    return 0;
  }
  return 1;
}

// --- mixer -----------------------------------------------------------------

void AudioMixer::Init() {
  music.Begin(CD_GetVolume(), 0.5);
  effects.Begin(1.0, 1.0);
  speech.Begin(0.5, 0.5);
  enabled_ = 1;
  Reset();
}

void AudioMixer::Update(double dt) {
  // The channels run first, so voices they start or stop are in place when UpdateSound runs.
  speech.Update(dt);
  effects.Update(dt);
  music.Update(dt);
  UpdateSound(dt);
}

void AudioMixer::Reset() {
  speech.Reset();
  effects.Reset();
  music.Reset();
  UpdateSound(3.0);
}

// Music is left as it is. Speech still queues and advances while muted, at volume 0, because its
// Update does not look at active_.
void AudioMixer::Mute() {
  enabled_ = 0;
  speech.Deactivate();
  effects.Deactivate();
}

void AudioMixer::Resume() {
  enabled_ = 1;
  speech.Activate();
  effects.Activate();
}
