#include "platform/engine/audio/openal_audio.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// The context is asked for more sources than the library's default 256, and the pool stays well
// inside that budget.
constexpr ALCint kMonoSourceBudget = 512;
constexpr ALCint kStereoSourceBudget = 16;
// The pool must fit in the mono sources asked for, since both Open and OpenLoopback request
// exactly this budget.
static_assert(kAudioVoiceLimit <= kMonoSourceBudget);

// A source or listener moving faster than this between two updates has jumped (respawn, scene
// change); it gets no Doppler velocity rather than a chirp.
constexpr float kMaxDopplerSpeed = 50.0f;

// Shortest roll-off span kept between minDistance and maxDistance, in metres.
constexpr float kMinRolloffSpan = 0.01f;

// Negating z swaps handedness and is its own inverse. It serves positions, directions and
// velocities alike, so an engine point (1, 2, 3) becomes (1, 2, -3).
std::array<ALfloat, 3> ToAl(const Vec3& v) { return {v.x, v.y, -v.z}; }

// NaN is caught first because std::clamp would pass it through, and every later comparison with
// the blend would then be false. A bad blend therefore plays as plain 2D.
float SpatialBlend(const AudioSourceSettings& settings) {
  if (std::isnan(settings.spatialBlend)) return 0.0f;
  return std::clamp(settings.spatialBlend, 0.0f, 1.0f);
}

float DopplerLevel(const AudioSourceSettings& settings) {
  if (!(settings.dopplerLevel > 0.0f)) return 0.0f;  // negative and NaN mean off
  return std::min(settings.dopplerLevel, 5.0f);
}

// Guards values on their way to OpenAL: one NaN or infinite component disqualifies the whole
// vector.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Velocity from two positions an update apart; zero for a jump or a bad value.
Vec3 VelocityBetween(const Vec3& from, const Vec3& to, double deltaSeconds) {
  // A delta so small that it becomes 0 as a float gives an infinite or NaN velocity, which the
  // check below turns into zero. At 1/60 s, a move of 0.5 m gives 30 m/s and is kept, while 1 m
  // gives 60 m/s and counts as a jump.
  const Vec3 velocity = (to - from) / static_cast<float>(deltaSeconds);
  if (!Finite(velocity) || glm::length(velocity) > kMaxDopplerSpeed) return Vec3{0, 0, 0};
  return velocity;
}

Vec3 NormalizedOr(const Vec3& v, const Vec3& fallback) {
  const float length = glm::length(v);
  // A NaN length fails the first comparison and an infinite one the second, so both end in the
  // fallback, as does a vector too short to have a direction.
  return length > 1e-6f && std::isfinite(length) ? v / length : fallback;
}

std::string DescribeAlcError(ALCdevice* device, const char* what) {
  // Reading the error also clears it, so this must be called once, straight after the failing call
  // and before other ALC calls on the device.
  const ALCenum code = alcGetError(device);
  std::string message = what;
  if (code != ALC_NO_ERROR) {
    const ALCchar* text = alcGetString(device, code);
    message += " (";
    message += text ? text : "unknown error";
    message += ")";
  }
  return message;
}

// On failure the context is already destroyed, but the device still belongs to the caller, which
// has to close it.
ALCcontext* CreateCurrentContext(ALCdevice* device, const ALCint* attributes, std::string* error) {
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr) {
    if (error) *error = DescribeAlcError(device, "cannot create an OpenAL context");
    return nullptr;
  }
  if (alcMakeContextCurrent(context) != ALC_TRUE) {
    if (error) *error = DescribeAlcError(device, "cannot make the OpenAL context current");
    alcDestroyContext(context);
    return nullptr;
  }
  return context;
}

template <typename Fn>
Fn AlcFunction(ALCdevice* device, const char* name) {
  return reinterpret_cast<Fn>(alcGetProcAddress(device, name));
}

template <typename Fn>
Fn AlFunction(const char* name) {
  return reinterpret_cast<Fn>(alGetProcAddress(name));
}

}  // namespace

// ---- Opening and closing -------------------------------------------------------------------

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(Log& log, const AudioBackendOptions& options,
                                               std::string* error) {
  // A null name asks OpenAL for its default device.
  const char* name = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
  ALCdevice* device = alcOpenDevice(name);
  if (device == nullptr) {
    if (error) {
      *error = options.deviceName.empty()
                   ? "no default output device could be opened"
                   : "output device '" + options.deviceName + "' could not be opened";
    }
    return nullptr;
  }
  // Attributes are key and value pairs ended by a single 0. The source counts are hints to the
  // library, so StartVoice still checks each source it generates.
  const ALCint attributes[] = {ALC_MONO_SOURCES, kMonoSourceBudget, ALC_STEREO_SOURCES,
                               kStereoSourceBudget, 0};
  ALCcontext* context = CreateCurrentContext(device, attributes, error);
  if (context == nullptr) {
    alcCloseDevice(device);
    return nullptr;
  }
  // From here the object owns device and context, and its destructor closes both. The null render
  // function marks it as not being a loopback device.
  return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(log, device, context, nullptr));
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenLoopback(Log& log, int sampleRate,
                                                       std::string* error) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    if (error) *error = "the OpenAL library has no loopback device (ALC_SOFT_loopback)";
    return nullptr;
  }
  // The entry points are looked up with a null device because no device exists yet; one of them is
  // what opens it.
  auto openLoopback = AlcFunction<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
  auto formatSupported =
      AlcFunction<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
  auto renderSamples = AlcFunction<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
  if (!openLoopback || !formatSupported || !renderSamples) {
    if (error) *error = "the OpenAL library lacks the loopback entry points";
    return nullptr;
  }
  ALCdevice* device = openLoopback(nullptr);
  if (device == nullptr) {
    if (error) *error = "cannot open an OpenAL loopback device";
    return nullptr;
  }
  // The format is tested before a context is created, because the context attributes below demand
  // exactly this format and rate.
  if (formatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
    if (error) *error = "the loopback device cannot render stereo float at " +
                        std::to_string(sampleRate) + " Hz";
    alcCloseDevice(device);
    return nullptr;
  }
  // Plain stereo panning (no head model) so what renders is predictable.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,            sampleRate,
                               ALC_HRTF_SOFT,            ALC_FALSE,
                               ALC_MONO_SOURCES,         kMonoSourceBudget,
                               ALC_STEREO_SOURCES,       kStereoSourceBudget,
                               0};
  ALCcontext* context = CreateCurrentContext(device, attributes, error);
  if (context == nullptr) {
    alcCloseDevice(device);
    return nullptr;
  }
  return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(log, device, context, renderSamples));
}

OpenAlAudio::OpenAlAudio(Log& log, ALCdevice* device, ALCcontext* context,
                         LPALCRENDERSAMPLESSOFT renderSamples)
    : log_(log),
      device_(device),
      context_(context),
      renderSamples_(renderSamples),
      voices_(kAudioVoiceLimit) {
  // The alIsExtensionPresent queries and listener calls below act on the current context, so it
  // has to be claimed first.
  MakeCurrent();
  if (const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER)) deviceName_ = name;
  hasSpatialize_ = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
  if (alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE) {
    deferUpdates_ = AlFunction<LPALDEFERUPDATESSOFT>("alDeferUpdatesSOFT");
    processUpdates_ = AlFunction<LPALPROCESSUPDATESSOFT>("alProcessUpdatesSOFT");
    // Deferring without the matching call to process would hold changes back for good, so the two
    // functions are used as a pair or not at all.
    if (!deferUpdates_ || !processUpdates_) deferUpdates_ = nullptr, processUpdates_ = nullptr;
  }
  // Roll-off is full level up to the reference distance, silent from the maximum distance on.
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  // Doppler is on globally; each source scales its own velocity by its Doppler level, and the
  // listener's motion is folded into that relative velocity.
  alDopplerFactor(1.0f);
  // The listener's AL velocity stays zero from here on. ApplyPlacement already subtracts the
  // listener's motion from each source's velocity, and setting it here too would count it twice.
  alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alListenerf(AL_GAIN, 1.0f);
  ApplyListener();
}

OpenAlAudio::~OpenAlAudio() {
  MakeCurrent();
  // Sources first: a buffer still attached to a source cannot be deleted.
  for (int i = 0; i < voices_.Size(); ++i) {
    // ReleaseVoice detaches the buffer and still looks up the owner, so it runs while sources_ is
    // intact. Inactive voices may have an AL source as well, which is why the name is checked
    // separately.
    if (voices_[i].active) ReleaseVoice(i);
    if (voices_[i].name != 0) alDeleteSources(1, &voices_[i].name);
  }
  for (auto& [clip, buffers] : buffers_) {
    // A mono clip has one buffer under both names, so the comparison keeps it from being deleted
    // twice.
    if (buffers.mono != 0 && buffers.mono != buffers.asIs) alDeleteBuffers(1, &buffers.mono);
    if (buffers.asIs != 0) alDeleteBuffers(1, &buffers.asIs);
  }
  // A context should not be current when it is destroyed. If another system's context is current,
  // it is left alone.
  if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

// Several systems may live in one process (tests, tools), and OpenAL has one current context, so
// every entry point claims it first.
void OpenAlAudio::MakeCurrent() const {
  // The current context is shared by the whole process, so a public method that reaches AL calls
  // must come through here even when it only reads state.
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

// ---- Sources ---------------------------------------------------------------------------------

AudioSourceId OpenAlAudio::CreateSource() { return sources_.Insert(Source{}); }

void OpenAlAudio::DestroySource(AudioSourceId id) {
  // Stopping comes before erasing because Stop ignores a dead id; the other way round, the voices
  // would go on sounding without an owner.
  Stop(id);
  sources_.Erase(id);
}

bool OpenAlAudio::IsValid(AudioSourceId id) const { return sources_.Find(id) != nullptr; }

void OpenAlAudio::SetSettings(AudioSourceId id, const AudioSourceSettings& settings) {
  Source* source = sources_.Find(id);
  if (source == nullptr) return;
  AudioSourceSettings samePosition = settings;
  // Copying the stored position over the new one leaves a comparison of everything except
  // position.
  samePosition.position = source->settings.position;
  const bool onlyMoved = samePosition == source->settings;
  // This goes through SetPosition, and before the settings are overwritten, so that a first
  // placement also sets the starting point for the velocity.
  SetPosition(id, settings.position);
  if (onlyMoved) return;  // the cheap path: placement reaches the voices at the next Update
  source->settings = settings;
  MakeCurrent();
  for (int i = 0; i < voices_.Size(); ++i) {
    const Voice& voice = voices_[i];
    if (!voice.active || !(voice.owner == id)) continue;
    ApplySettings(voice, *source);
    // Placement is sent again because a changed blend may switch between world and
    // listener-relative coordinates, and the old position would be read in the wrong frame.
    ApplyPlacement(voice, *source);
  }
}

const AudioSourceSettings* OpenAlAudio::Settings(AudioSourceId id) const {
  const Source* source = sources_.Find(id);
  return source ? &source->settings : nullptr;
}

void OpenAlAudio::SetPosition(AudioSourceId id, const Vec3& position) {
  // Reaches the voices at the next Update, together with the velocity it implies.
  Source* source = sources_.Find(id);
  if (source == nullptr) return;
  source->settings.position = position;
  if (!source->placed) {
    // Where a new source first appears is not a motion from the origin.
    source->positionAtLastUpdate = position;
    // Later calls leave positionAtLastUpdate to UpdateVelocities, so several moves within one
    // frame count as one motion from the last Update.
    source->placed = true;
  }
}

void OpenAlAudio::SetClip(AudioSourceId id, std::shared_ptr<const AudioClip> clip) {
  Source* source = sources_.Find(id);
  // Setting the clip that is already there returns early, so its playback is not interrupted.
  if (source == nullptr || source->clip == clip) return;
  MakeCurrent();
  // Only the main voice plays the source's own clip. One-shots hold their own clips and play on.
  if (source->mainVoice >= 0) ReleaseVoice(source->mainVoice);
  source->clip = std::move(clip);
}

void OpenAlAudio::Play(AudioSourceId id) {
  Source* source = sources_.Find(id);
  if (source == nullptr || source->clip == nullptr || source->clip->FrameCount() == 0) return;
  MakeCurrent();
  // Playing again restarts the clip from the beginning, so a source has at most one main voice.
  if (source->mainVoice >= 0) ReleaseVoice(source->mainVoice);
  StartVoice(id, *source, source->clip, /*oneShot=*/false, 1.0f);
}

void OpenAlAudio::PlayOneShot(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
                              float volumeScale) {
  Source* source = sources_.Find(id);
  if (source == nullptr || clip == nullptr || clip->FrameCount() == 0) return;
  MakeCurrent();
  // The source's clip and main voice are not touched, so repeated calls overlap, each on its own
  // voice.
  StartVoice(id, *source, std::move(clip), /*oneShot=*/true, volumeScale);
}

void OpenAlAudio::Stop(AudioSourceId id) {
  if (sources_.Find(id) == nullptr) return;
  MakeCurrent();
  for (int i = 0; i < voices_.Size(); ++i) {
    if (voices_[i].active && voices_[i].owner == id) ReleaseVoice(i);
  }
}

// One-shots count too, so this can be true while PlaybackTime, which looks only at the main voice,
// returns 0.
bool OpenAlAudio::IsPlaying(AudioSourceId id) const { return VoiceCount(id) > 0; }

double OpenAlAudio::PlaybackTime(AudioSourceId id) const {
  const Source* source = sources_.Find(id);
  if (source == nullptr || source->mainVoice < 0) return 0.0;
  MakeCurrent();
  const Voice& voice = voices_[source->mainVoice];
  if (!IsSounding(voice)) return 0.0;
  if (voice.streaming) {
    ALint offset = 0;  // frames into the first queued buffer
    alGetSourcei(voice.name, AL_SAMPLE_OFFSET, &offset);
    const size_t frames = voice.clip->FrameCount();
    const size_t played = (voice.streaming->framesDone + static_cast<size_t>(std::max(offset, 0))) % frames;
    return static_cast<double>(played) / voice.clip->SampleRate();
  }
  ALfloat seconds = 0.0f;
  alGetSourcef(voice.name, AL_SEC_OFFSET, &seconds);
  return seconds;
}

int OpenAlAudio::VoiceCount(AudioSourceId id) const {
  if (sources_.Find(id) == nullptr) return 0;
  MakeCurrent();
  int count = 0;
  for (int i = 0; i < voices_.Size(); ++i) {
    if (voices_[i].active && voices_[i].owner == id && IsSounding(voices_[i])) ++count;
  }
  return count;
}

int OpenAlAudio::PlayingVoiceCount() const {
  MakeCurrent();
  int count = 0;
  for (int i = 0; i < voices_.Size(); ++i) {
    if (voices_[i].active && IsSounding(voices_[i])) ++count;
  }
  return count;
}

int OpenAlAudio::GeneratedVoiceCount() const {
  int count = 0;
  for (int i = 0; i < voices_.Size(); ++i) count += voices_[i].name != 0 ? 1 : 0;
  return count;
}

int OpenAlAudio::BufferCount() const {
  int count = 0;
  for (const auto& [clip, buffers] : buffers_) {
    count += buffers.asIs != 0 ? 1 : 0;
    count += buffers.mono != 0 && buffers.mono != buffers.asIs ? 1 : 0;
  }
  return count;
}

// ---- Listener and the frame ------------------------------------------------------------------

void OpenAlAudio::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
  // A bad position is ignored and the last good one kept, while the orientation below is still
  // updated.
  if (Finite(position)) {
    listener_.position = position;
    if (!listener_.placed) listener_.positionAtLastUpdate = position;  // appearing is not moving
    listener_.placed = true;
  }
  // Rebuild an orthonormal frame; a degenerate up falls back to world up (or right, looking
  // straight up or down).
  listener_.forward = NormalizedOr(forward, kForward);
  // In this left-handed frame, up × forward gives right: (0, 1, 0) × (0, 0, 1) = (1, 0, 0). The
  // given up need not be perpendicular to forward, as it is rebuilt from right and forward at the
  // end.
  Vec3 right = glm::cross(NormalizedOr(up, kUp), listener_.forward);
  if (glm::length(right) < 1e-4f) right = glm::cross(kUp, listener_.forward);
  if (glm::length(right) < 1e-4f) right = kRight;
  listener_.right = glm::normalize(right);
  listener_.up = glm::cross(listener_.forward, listener_.right);
}

void OpenAlAudio::Update(double realDeltaSeconds) {
  MakeCurrent();
  for (int i = 0; i < voices_.Size(); ++i) {
    Voice& voice = voices_[i];
    if (voice.active && voice.streaming) RefillStream(voice, sources_.Find(voice.owner));
  }
  ReleaseEndedVoices();
  if (realDeltaSeconds > 0.0) UpdateVelocities(realDeltaSeconds);

  // The mixer applies the whole frame's changes at once.
  if (deferUpdates_) deferUpdates_();
  ApplyListener();
  for (int i = 0; i < voices_.Size(); ++i) {
    const Voice& voice = voices_[i];
    if (!voice.active) continue;
    if (const Source* source = sources_.Find(voice.owner)) ApplyPlacement(voice, *source);
  }
  if (processUpdates_) processUpdates_();

  ReleaseUnusedBuffers();
}

void OpenAlAudio::UpdateVelocities(double deltaSeconds) {
  sources_.ForEach([deltaSeconds](AudioSourceId, Source& source) {
    source.velocity =
        VelocityBetween(source.positionAtLastUpdate, source.settings.position, deltaSeconds);
    // Moving the reference up after each measurement makes a jump cost only one Update without
    // Doppler; the next one measures from the new place.
    source.positionAtLastUpdate = source.settings.position;
  });
  listener_.velocity = VelocityBetween(listener_.positionAtLastUpdate, listener_.position,
                                       deltaSeconds);
  listener_.positionAtLastUpdate = listener_.position;
}

void OpenAlAudio::ApplyListener() const {
  const auto position = ToAl(listener_.position);
  const auto at = ToAl(listener_.forward);
  const auto up = ToAl(listener_.up);
  // OpenAL expects six floats in one array, the forward vector first and then up.
  const ALfloat orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
  alListenerfv(AL_POSITION, position.data());
  alListenerfv(AL_ORIENTATION, orientation);
}

// ---- Voices ----------------------------------------------------------------------------------

bool OpenAlAudio::StartVoice(AudioSourceId owner, Source& source,
                             std::shared_ptr<const AudioClip> clip, bool oneShot,
                             float volumeScale) {
  const int index = voices_.Pick();
  if (index < 0) {
    if (!warnedNoVoice_) {
      log_.Warning("audio: every voice is busy with a main clip; further plays are dropped");
      warnedNoVoice_ = true;
    }
    return false;
  }
  if (voices_[index].active) ReleaseVoice(index);  // taking over the oldest one-shot

  Voice& voice = voices_[index];
  if (voice.name == 0) {
    alGetError();
    alGenSources(1, &voice.name);
    if (alGetError() != AL_NO_ERROR) {
      voice.name = 0;
      if (!warnedNoVoice_) {
        log_.Warning("audio: OpenAL refused another source; further plays may be dropped");
        warnedNoVoice_ = true;
      }
      return false;
    }
    alSourcef(voice.name, AL_MAX_GAIN, kMaxGain);
  }

  if (clip->Streamed()) {
    voices_.Begin(index, owner, oneShot, volumeScale, std::move(clip));
    if (!StartStream(voice, source)) {
      voices_.End(index);
      return false;
    }
  } else {
    // Positional playback pans and attenuates only mono data.
    const ALuint buffer = BufferFor(clip, /*mono=*/SpatialBlend(source.settings) > 0.0f);
    if (buffer == 0) return false;
    alSourcei(voice.name, AL_BUFFER, static_cast<ALint>(buffer));
    voices_.Begin(index, owner, oneShot, volumeScale, std::move(clip));
  }
  ApplySettings(voice, source);
  ApplyPlacement(voice, source);
  alSourcePlay(voice.name);
  if (!oneShot) source.mainVoice = index;
  return true;
}

void OpenAlAudio::ReleaseVoice(int index) {
  Voice& voice = voices_[index];
  alSourceStop(voice.name);
  alSourcei(voice.name, AL_BUFFER, 0);  // detached, so the clip's buffer may be deleted later
  if (voice.streaming) {
    alDeleteBuffers(static_cast<ALsizei>(voice.streaming->buffers.size()), voice.streaming->buffers.data());
    voice.streaming.reset();
  }
  if (!voice.oneShot) {
    if (Source* source = sources_.Find(voice.owner); source && source->mainVoice == index) {
      source->mainVoice = -1;
    }
  }
  voices_.End(index);
}

void OpenAlAudio::ReleaseEndedVoices() {
  for (int i = 0; i < voices_.Size(); ++i) {
    if (voices_[i].active && !IsSounding(voices_[i])) ReleaseVoice(i);
  }
}

bool OpenAlAudio::IsSounding(const Voice& voice) const {
  ALint state = AL_STOPPED;
  alGetSourcei(voice.name, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) return true;
  // A stream that ran dry between two Updates still has the rest of its clip to play.
  return voice.streaming && !voice.streaming->finished;
}

void OpenAlAudio::ApplySettings(const Voice& voice, const Source& source) const {
  const AudioSourceSettings& s = source.settings;
  const float blend = SpatialBlend(s);
  const float reference = std::isfinite(s.minDistance) ? std::max(s.minDistance, 0.0f) : 1.0f;
  const float maximum = std::isfinite(s.maxDistance)
                            ? std::max(s.maxDistance, reference + kMinRolloffSpan)
                            : reference + 500.0f;
  alSourcef(voice.name, AL_GAIN, ClampGain(s.volume * voice.volumeScale * GroupVolume(s, voice.oneShot)));
  alSourcef(voice.name, AL_PITCH, ClampPitch(s.pitch));
  // A stream loops by going back to its start as it refills, never by replaying its queue.
  alSourcei(voice.name, AL_LOOPING, !voice.oneShot && s.loop && !voice.streaming ? AL_TRUE : AL_FALSE);
  alSourcef(voice.name, AL_REFERENCE_DISTANCE, reference);
  alSourcef(voice.name, AL_MAX_DISTANCE, maximum);
  alSourcef(voice.name, AL_ROLLOFF_FACTOR, 1.0f);
  // Anything short of fully 3D is placed relative to the listener (see ApplyPlacement).
  alSourcei(voice.name, AL_SOURCE_RELATIVE, blend < 1.0f ? AL_TRUE : AL_FALSE);
  if (hasSpatialize_) {
    alSourcei(voice.name, AL_SOURCE_SPATIALIZE_SOFT, blend > 0.0f ? AL_TRUE : AL_FALSE);
  }
}

void OpenAlAudio::ApplyPlacement(const Voice& voice, const Source& source) const {
  const AudioSourceSettings& s = source.settings;
  const float blend = SpatialBlend(s);
  // Only relative motion shifts the pitch: a source and listener both moving at 10 m/s the same
  // way cancel out. The Doppler level then scales the difference, so 0 turns the effect off.
  const Vec3 relativeVelocity = (source.velocity - listener_.velocity) * DopplerLevel(s);
  std::array<ALfloat, 3> position{0, 0, 0};
  std::array<ALfloat, 3> velocity{0, 0, 0};
  if (blend >= 1.0f) {
    // A bad position falls back to the listener's own, so the sound is heard at full level without
    // a direction.
    position = ToAl(Finite(s.position) ? s.position : listener_.position);
    velocity = ToAl(relativeVelocity);
  } else if (blend > 0.0f) {
    // No native blend: scaling the listener-space offset by the blend pulls the sound towards
    // the listener, which lessens panning and distance loss together.
    const Vec3 offset = Finite(s.position) ? s.position - listener_.position : Vec3{0, 0, 0};
    // A relative source's position is read in the listener's own axes, so world vectors are
    // projected onto right, up and forward. With a blend of 0.5, a source 10 m to the right is
    // placed 5 m to the right. At blend 0 this branch is skipped and the zero vectors put the
    // sound at the listener, without Doppler.
    auto toListener = [this](const Vec3& v) {
      return Vec3{glm::dot(v, listener_.right), glm::dot(v, listener_.up),
                  glm::dot(v, listener_.forward)};
    };
    position = ToAl(toListener(offset) * blend);
    velocity = ToAl(toListener(relativeVelocity) * blend);
  }
  alSourcefv(voice.name, AL_POSITION, position.data());
  alSourcefv(voice.name, AL_VELOCITY, velocity.data());
}

// ---- Buffers ---------------------------------------------------------------------------------

namespace {

ALuint Upload(std::span<const int16_t> samples, int channels, int sampleRate) {
  const size_t bytes = samples.size() * sizeof(int16_t);
  // alBufferData takes its size as a signed int, so a larger clip is refused here before the cast
  // could overflow.
  if (bytes > static_cast<size_t>(INT_MAX)) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
               static_cast<ALsizei>(bytes), sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    // The buffer name already exists when filling it fails, so it is deleted here; callers see
    // only 0.
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

}  // namespace

ALuint OpenAlAudio::BufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono) {
  // The key is a bare address. The shared pointer stored in the entry keeps the clip alive, so
  // that address cannot pass to another clip while its buffers are cached.
  ClipBuffers& entry = buffers_[clip.get()];
  if (entry.clip == nullptr) entry.clip = clip;
  // Uploads happen on first need. A mono clip is uploaded once and serves both uses, while a
  // stereo clip played only in 3D gets just its downmix. An upload that failed left 0 behind, so
  // it is tried again at the next play.
  if (entry.asIs == 0 && (!mono || clip->Channels() == 1)) {
    entry.asIs = Upload(clip->Samples(), clip->Channels(), clip->SampleRate());
    if (clip->Channels() == 1) entry.mono = entry.asIs;
  }
  if (mono && entry.mono == 0) entry.mono = Upload(clip->MonoSamples(), 1, clip->SampleRate());
  const ALuint buffer = mono ? entry.mono : entry.asIs;
  if (buffer == 0 && !warnedNoBuffer_) {
    log_.Warning("audio: could not upload clip '" + clip->Name() + "' to OpenAL");
    warnedNoBuffer_ = true;
  }
  return buffer;
}

void OpenAlAudio::ReleaseUnusedBuffers() {
  // Every voice holding a buffer also holds its clip, so a clip only this cache refers to is on
  // no source any more and its buffers may go.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    ClipBuffers& buffers = it->second;
    // One reference is the cache's own. A source that has the clip set counts as well, so a silent
    // source keeps its clip's buffers ready for the next Play.
    if (buffers.clip.use_count() > 1) {
      ++it;
      continue;
    }
    if (buffers.mono != 0 && buffers.mono != buffers.asIs) alDeleteBuffers(1, &buffers.mono);
    if (buffers.asIs != 0) alDeleteBuffers(1, &buffers.asIs);
    it = buffers_.erase(it);
  }
}

// ---- Streams -----------------------------------------------------------------------------------

namespace {
// A quarter second a buffer, three queued: Update comes far more often than the queue runs dry.
constexpr double kStreamBufferSeconds = 0.25;
}  // namespace

bool OpenAlAudio::StartStream(Voice& voice, const Source& source) {
  auto streaming = std::make_shared<Streaming>();
  streaming->stream = voice.clip->OpenStream();
  if (!streaming->stream) return false;
  streaming->mono = SpatialBlend(source.settings) > 0.0f && voice.clip->Channels() == 2;
  alGetError();
  alGenBuffers(static_cast<ALsizei>(streaming->buffers.size()), streaming->buffers.data());
  if (alGetError() != AL_NO_ERROR) {
    if (!warnedNoBuffer_) {
      log_.Warning("audio: could not make buffers to stream clip '" + voice.clip->Name() + "'");
      warnedNoBuffer_ = true;
    }
    return false;
  }
  voice.streaming = streaming;
  const bool loop = !voice.oneShot && source.settings.loop;
  for (size_t i = 0; i < streaming->buffers.size(); ++i) {
    const size_t frames = FillStreamBuffer(voice, streaming->buffers[i], loop);
    if (frames == 0) break;
    streaming->bufferFrames[i] = frames;
    alSourceQueueBuffers(voice.name, 1, &streaming->buffers[i]);
    ++streaming->queued;
  }
  if (streaming->queued == 0) {
    alDeleteBuffers(static_cast<ALsizei>(streaming->buffers.size()), streaming->buffers.data());
    voice.streaming.reset();
    return false;
  }
  return true;
}

size_t OpenAlAudio::FillStreamBuffer(Voice& voice, ALuint buffer, bool loop) {
  Streaming& s = *voice.streaming;
  const int channels = voice.clip->Channels();
  const size_t want = static_cast<size_t>(kStreamBufferSeconds * voice.clip->SampleRate());
  std::vector<int16_t> pcm(want * static_cast<size_t>(channels));
  size_t frames = 0;
  bool restarted = false;
  while (frames < want && !s.finished) {
    const size_t got = s.stream->Read(std::span<int16_t>(pcm).subspan(frames * static_cast<size_t>(channels)));
    frames += got;
    if (frames < want && got == 0) {
      // The clip's end: round again when looping (once a fill, so an empty stream cannot spin).
      if (loop && !restarted && s.stream->Restart()) {
        restarted = true;
      } else {
        s.finished = true;
      }
    } else if (got > 0) {
      restarted = false;
    }
  }
  if (frames == 0) return 0;
  if (s.mono) {
    for (size_t i = 0; i < frames; ++i) pcm[i] = static_cast<int16_t>((pcm[2 * i] + pcm[2 * i + 1]) / 2);
  }
  const int outChannels = s.mono ? 1 : channels;
  alBufferData(buffer, outChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(frames * static_cast<size_t>(outChannels) * sizeof(int16_t)),
               voice.clip->SampleRate());
  return frames;
}

void OpenAlAudio::RefillStream(Voice& voice, const Source* source) {
  Streaming& s = *voice.streaming;
  const bool loop = source && !voice.oneShot && source->settings.loop;
  ALint processed = 0;
  alGetSourcei(voice.name, AL_BUFFERS_PROCESSED, &processed);
  for (ALint n = 0; n < processed && s.queued > 0; ++n) {
    ALuint done = 0;
    alSourceUnqueueBuffers(voice.name, 1, &done);
    s.framesDone += s.bufferFrames[s.head];
    s.head = (s.head + 1) % s.buffers.size();
    --s.queued;
  }
  // Refill the free buffers, in queue order after the last queued one.
  while (s.queued < s.buffers.size() && !s.finished) {
    const size_t slot = (s.head + s.queued) % s.buffers.size();
    const size_t frames = FillStreamBuffer(voice, s.buffers[slot], loop);
    if (frames == 0) break;
    s.bufferFrames[slot] = frames;
    alSourceQueueBuffers(voice.name, 1, &s.buffers[slot]);
    ++s.queued;
  }
  ALint state = AL_STOPPED;
  alGetSourcei(voice.name, AL_SOURCE_STATE, &state);
  if (s.queued == 0) {
    s.finished = true;  // all played: the voice ends now
  } else if (state == AL_STOPPED && !outputPaused_) {
    alSourcePlay(voice.name);  // it ran dry before this refill: on it goes
  }
}

// ---- Loopback ----------------------------------------------------------------------------------

bool OpenAlAudio::RenderLoopback(std::span<float> stereoFrames) {
  // Samples come in left and right pairs, so an odd count cannot be whole frames. The library
  // counts frames, not floats: a span of 1024 floats asks for 512 frames.
  if (renderSamples_ == nullptr || stereoFrames.size() % 2 != 0) return false;
  if (stereoFrames.size() / 2 > static_cast<size_t>(INT_MAX)) return false;
  MakeCurrent();
  renderSamples_(device_, stereoFrames.data(), static_cast<ALCsizei>(stereoFrames.size() / 2));
  return true;
}

}  // namespace engine

namespace engine {

void OpenAlAudio::SetOutputPaused(bool paused) {
  if (paused == outputPaused_) return;
  AudioSystem::SetOutputPaused(paused);
  // ALC_SOFT_pause_device stops the mixer with every voice where it was; without it, the
  // listener goes silent instead.
  using PauseFn = void (*)(ALCdevice*);
  auto pause = reinterpret_cast<PauseFn>(alcGetProcAddress(device_, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
  if (pause) {
    // The extension works on the device itself, so no context needs to be current here, unlike for
    // the listener gain below.
    pause(device_);
  } else {
    MakeCurrent();
    alListenerf(AL_GAIN, paused ? 0.0f : masterVolume_);
  }
}

void OpenAlAudio::SetMusicVolume(float volume) {
  AudioSystem::SetMusicVolume(volume);
  ReapplyMusicGains();
}

void OpenAlAudio::SetMusicDuck(float level) {
  if (ClampLevel(level) == musicDuck_) return;  // called every frame; most frames change nothing
  AudioSystem::SetMusicDuck(level);
  ReapplyMusicGains();
}

void OpenAlAudio::ReapplyMusicGains() {
  MakeCurrent();
  // Sounding music voices follow at once; the others are untouched.
  for (int i = 0; i < voices_.Size(); ++i) {
    const Voice& voice = voices_[i];
    if (!voice.active || voice.oneShot) continue;
    const Source* source = sources_.Find(voice.owner);
    if (source && source->settings.music) ApplySettings(voice, *source);
  }
}

void OpenAlAudio::SetMasterVolume(float volume) {
  AudioSystem::SetMasterVolume(volume);
  MakeCurrent();
  // The listener's gain scales the whole mix, so no voice has to be touched. The value is read
  // from the member after the base class has handled the call, not from the argument.
  alListenerf(AL_GAIN, masterVolume_);
}

}  // namespace engine
