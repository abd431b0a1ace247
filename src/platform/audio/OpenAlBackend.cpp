/*
 * Plays voices as OpenAL sources, in two ways. A short clip sits in one buffer shared by the
 * voices that use it, while a streamed clip gets its own decoder and a ring of small buffers per
 * voice. play() fills that ring, and update() takes played buffers back, refills them and restarts
 * a source that ran dry. Streams therefore depend on regular update() calls. Every OpenAL object
 * belongs to Impl, which frees them in its destructor while the context is still current.
 */
#include "platform/audio/OpenAlBackend.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#define VANTREL_QUIET_ALSA 1
#endif

namespace {

// Four chunks of 0.25 seconds hold about one second of sound at pitch 1. A longer gap between
// updates lets a stream run dry, and a higher pitch shortens that margin.
constexpr int kStreamBuffers = 4;
constexpr double kStreamChunkSeconds = 0.25;

// The name OpenAL Soft gives its null output.
constexpr const char* kNullOutputName = "No Output";

#ifdef VANTREL_QUIET_ALSA
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// The sound libraries print their own lines straight to the terminal while they probe for a device
// (ALSA's configuration errors, OpenAL Soft's "(EE)" lines); the game says what matters in one line of
// its own. A log level the user set stays as it is.
void quietenSoundLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#ifdef VANTREL_QUIET_ALSA
    // OpenAL Soft loads ALSA itself; the handler is process-wide, so setting it here reaches its calls.
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // The handle is not closed, so the library stays loaded with the handler in place. Where the
    // library is missing, the step is skipped.
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY)) {
        if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&ignoreAlsaError);
    }
#endif
}

ALenum formatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// Our world is left-handed (+z forward); OpenAL's is right-handed.
void toAl(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // (1, 2, 3) becomes (1, 2, -3). Positions, velocities and both orientation vectors must all
    // pass through here, or panning and Doppler would disagree.
    out[2] = -v.z;
}

}  // namespace

struct OpenAlBackend::Impl {
    // The playback state of one streamed voice. A slot number indexes both buffers and framesIn,
    // so the two must change together.
    struct Stream {
        std::unique_ptr<AudioDecoder> decoder;
        std::array<ALuint, kStreamBuffers> buffers{};
        std::array<std::int64_t, kStreamBuffers> framesIn{};  // frames in each buffer, by index
        std::vector<std::int16_t> scratch;
        bool ended = false;             // the decoder has nothing more to give (not looping)
        std::int64_t framesPlayed = 0;  // frames of buffers already played and taken back
    };
    // A source of 0 marks a voice the device had no room for. streamState is kept apart from
    // OpenAL's own state, because a source that ran dry reports stopped while its stream still has
    // sound to give.
    struct VoiceData {
        ALuint source = 0;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        std::unique_ptr<Stream> stream;
        VoiceState streamState = VoiceState::Stopped;
    };
    // The weak pointer lets a clip die when its last user drops it; update() then deletes the
    // buffer.
    struct CachedBuffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::map<Voice, VoiceData> voices;
    std::map<const AudioClip*, CachedBuffer> buffers;
    Voice next = 1;

    // Sources go first, since OpenAL refuses to delete a buffer that is still attached to one. The
    // context must outlive both. open() also relies on this when it fails halfway, with a device
    // but no context.
    ~Impl() {
        for (auto& [id, v] : voices) release(v);
        for (auto& [key, b] : buffers) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }

    // Silent voices look the same as unknown ones to callers, so no OpenAL call is made with
    // source 0.
    VoiceData* find(Voice voice) {
        auto it = voices.find(voice);
        return it == voices.end() || it->second.source == 0 ? nullptr : &it->second;
    }
    const VoiceData* find(Voice voice) const { return const_cast<Impl*>(this)->find(voice); }

    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto& cached = buffers[clip.get()];
        // The address alone is not enough: a new clip may be allocated where a dead one was. The
        // weak pointer tells them apart, and the old buffer is then filled with the new samples.
        if (cached.buffer != 0 && cached.clip.lock() == clip) return cached.buffer;
        if (cached.buffer == 0) alGenBuffers(1, &cached.buffer);
        alBufferData(cached.buffer, formatOf(clip->channels), clip->samples.data(),
                     static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
        cached.clip = clip;
        return cached.buffer;
    }

    // OpenAL rejects a buffer change on a playing or paused source, so the stop comes first.
    // Setting buffer 0 also empties a stream's queue.
    void detachBuffers(VoiceData& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
    }

    void release(VoiceData& v) {
        if (v.source == 0) return;
        detachBuffers(v);
        if (v.stream) alDeleteBuffers(kStreamBuffers, v.stream->buffers.data());
        alDeleteSources(1, &v.source);
        v.source = 0;
    }

    // Decodes the next chunk of a stream into buffer slot `slot`; false when nothing is left.
    bool fill(VoiceData& v, int slot) {
        Stream& s = *v.stream;
        const AudioClip& clip = *v.clip;
        // At 44100 Hz a chunk is 11025 frames, which is 22050 samples in stereo.
        const auto want = static_cast<std::int64_t>(kStreamChunkSeconds * clip.sampleRate);
        s.scratch.resize(static_cast<std::size_t>(want * clip.channels));
        std::int64_t got = 0;
        // A read may return less than asked, so reading goes on until the chunk is full. At the
        // end of a looping clip the decoder rewinds and the same buffer continues with the start,
        // which leaves no gap at the seam. The check for zero frames keeps an empty looping file
        // from spinning here forever.
        while (got < want && !s.ended) {
            const std::int64_t n = s.decoder->read(s.scratch.data() + got * clip.channels, want - got);
            got += n;
            if (n == 0) {
                if (!v.params.loop || s.decoder->frames() == 0) {
                    s.ended = true;
                    break;
                }
                s.decoder->rewind();
            }
        }
        // A short last chunk is still queued; only an empty one is refused.
        if (got == 0) return false;
        alBufferData(s.buffers[slot], formatOf(clip.channels), s.scratch.data(),
                     static_cast<ALsizei>(got * clip.channels * sizeof(std::int16_t)), clip.sampleRate);
        s.framesIn[slot] = got;
        alSourceQueueBuffers(v.source, 1, &s.buffers[slot]);
        return true;
    }

    void startStream(VoiceData& v) {
        Stream& s = *v.stream;
        // Buffers cannot be refilled while they are queued, so the old queue is dropped before
        // fill() runs.
        detachBuffers(v);
        s.decoder->rewind();
        s.ended = false;
        s.framesPlayed = 0;
        int queued = 0;
        // Stops at the first slot that gets nothing: 0.6 seconds of sound would fill three of the
        // four.
        for (int i = 0; i < kStreamBuffers && fill(v, i); ++i) ++queued;
        v.streamState = queued > 0 ? VoiceState::Playing : VoiceState::Stopped;
        if (queued > 0) alSourcePlay(v.source);
    }

    // Expects a playing stream. Calling it on a paused one would set the source going again
    // through the restart at the end.
    void pumpStream(VoiceData& v) {
        Stream& s = *v.stream;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(v.source, 1, &buffer);
            const int slot =
                static_cast<int>(std::find(s.buffers.begin(), s.buffers.end(), buffer) - s.buffers.begin());
            // A failed unqueue leaves the name at 0, which matches no slot.
            if (slot >= kStreamBuffers) continue;
            // Must come before fill(), which overwrites the slot's frame count with that of the
            // new chunk.
            s.framesPlayed += s.framesIn[slot];
            fill(v, slot);
        }
        ALint queued = 0, state = 0;
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // An empty queue means the refills found nothing more to decode, so the clip has ended.
        if (queued == 0) {
            v.streamState = VoiceState::Stopped;
        } else if (state != AL_PLAYING) {
            alSourcePlay(v.source);  // ran dry during a long frame
        }
    }
};

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(std::string& error) {
    quietenSoundLibraries();
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        error = "no audio device could be opened";
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    // On failure the destructor of impl closes what was opened so far.
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        error = "the audio device refused a context";
        return nullptr;
    }
    // The audio system attenuates by distance itself, so both backends agree on loudness.
    alDistanceModel(AL_NONE);
    alDopplerFactor(1.0f);
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlBackend::~OpenAlBackend() = default;

std::string OpenAlBackend::deviceName() const {
    // The plain specifier names the library ("OpenAL Soft"); the full one names the output.
    const bool full = alcIsExtensionPresent(impl_->device, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* name = alcGetString(impl_->device, full ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

bool OpenAlBackend::outputsNothing() const { return deviceName() == kNullOutputName; }

AudioBackend::Voice OpenAlBackend::createVoice() {
    Impl::VoiceData v;
    // Clears any earlier error, so that the check below sees only the result of alGenSources.
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
        // Out of device voices: this one stays silent rather than failing the caller.
        v.source = 0;
        Log::error("audio: the device has no more voices; a source stays silent");
    } else {
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    // A silent voice is stored and numbered as well, so the caller can use and destroy it like the
    // others.
    impl_->voices[impl_->next] = std::move(v);
    return impl_->next++;
}

void OpenAlBackend::destroyVoice(Voice voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    // Erasing the entry alone would leak the OpenAL source, because VoiceData has no destructor of
    // its own.
    impl_->release(it->second);
    impl_->voices.erase(it);
}

void OpenAlBackend::setClip(Voice voice, std::shared_ptr<const AudioClip> clip) {
    Impl::VoiceData* v = impl_->find(voice);
    if (!v) return;
    // Must precede the deletion below, as queued buffers cannot be deleted.
    impl_->detachBuffers(*v);
    if (v->stream) {
        alDeleteBuffers(kStreamBuffers, v->stream->buffers.data());
        v->stream.reset();
    }
    v->streamState = VoiceState::Stopped;
    v->clip = std::move(clip);
    if (!v->clip) return;
    if (v->clip->streamed) {
        std::string error;
        // Each voice opens its own decoder, so two voices can play the same file at different
        // positions.
        auto decoder = AudioDecoder::open(v->clip->file, error);
        if (!decoder) {
            Log::error("audio: clip \"{}\" ({}) {}", v->clip->name, v->clip->file.string(), error);
            // Without a clip, play() does nothing and time() returns 0.
            v->clip.reset();
            return;
        }
        v->stream = std::make_unique<Impl::Stream>();
        v->stream->decoder = std::move(decoder);
        alGenBuffers(kStreamBuffers, v->stream->buffers.data());
    } else {
        alSourcei(v->source, AL_BUFFER, static_cast<ALint>(impl_->bufferFor(v->clip)));
    }
}

void OpenAlBackend::setParams(Voice voice, const VoiceParams& p) {
    Impl::VoiceData* v = impl_->find(voice);
    if (!v) return;
    // Kept because fill() reads the loop flag later, while it decodes.
    v->params = p;
    alSourcef(v->source, AL_GAIN, std::max(0.0f, p.gain));
    // OpenAL needs a pitch above zero, so 0 and negative values become 0.01.
    alSourcef(v->source, AL_PITCH, std::clamp(p.pitch, 0.01f, 100.0f));
    // A stream loops inside fill(). With AL_LOOPING set its buffers would never count as
    // processed, and pumpStream() would get none back.
    alSourcei(v->source, AL_LOOPING, p.loop && !v->stream ? AL_TRUE : AL_FALSE);
    // A voice that is not spatial sits at offset zero from the listener and so is not panned as
    // the listener moves.
    alSourcei(v->source, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
    ALfloat pos[3] = {0, 0, 0}, vel[3] = {0, 0, 0};
    if (p.spatial) {
        toAl(p.position, pos);
        toAl(p.velocity, vel);
    }
    alSourcefv(v->source, AL_POSITION, pos);
    alSourcefv(v->source, AL_VELOCITY, vel);
}

void OpenAlBackend::play(Voice voice) {
    Impl::VoiceData* v = impl_->find(voice);
    if (!v || !v->clip) return;
    if (v->stream) {
        impl_->startStream(*v);
    } else {
        // Playing a paused source would only resume it; the rewind makes play() start from the
        // beginning.
        alSourceRewind(v->source);
        alSourcePlay(v->source);
    }
}

void OpenAlBackend::stop(Voice voice) {
    Impl::VoiceData* v = impl_->find(voice);
    if (!v) return;
    alSourceStop(v->source);
    if (v->stream) {
        alSourcei(v->source, AL_BUFFER, 0);
        v->streamState = VoiceState::Stopped;
    }
}

void OpenAlBackend::pause(Voice voice) {
    Impl::VoiceData* v = impl_->find(voice);
    if (!v || state(voice) != VoiceState::Playing) return;
    alSourcePause(v->source);
    if (v->stream) v->streamState = VoiceState::Paused;
}

void OpenAlBackend::resume(Voice voice) {
    Impl::VoiceData* v = impl_->find(voice);
    if (!v || state(voice) != VoiceState::Paused) return;
    alSourcePlay(v->source);
    if (v->stream) v->streamState = VoiceState::Playing;
}

VoiceState OpenAlBackend::state(Voice voice) const {
    const Impl::VoiceData* v = impl_->find(voice);
    if (!v) return VoiceState::Stopped;
    // The device's state would read stopped whenever the queue runs dry, so streams answer from
    // their own field.
    if (v->stream) return v->streamState;
    ALint s = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &s);
    return s == AL_PLAYING ? VoiceState::Playing : s == AL_PAUSED ? VoiceState::Paused : VoiceState::Stopped;
}

double OpenAlBackend::time(Voice voice) const {
    const Impl::VoiceData* v = impl_->find(voice);
    if (!v || !v->clip) return 0;
    ALfloat offset = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &offset);
    if (!v->stream) return offset;
    // The offset counts only from the start of the current queue, so the chunks already taken back
    // are added. With 22050 frames played at 44100 Hz and an offset of 0.1, the result is 0.6
    // seconds.
    const double played = static_cast<double>(v->stream->framesPlayed) / v->clip->sampleRate + offset;
    const double length = v->clip->duration();
    // framesPlayed keeps growing over loops: 13 seconds into a 12.5 second clip gives 0.5.
    return length > 0 ? std::fmod(played, length) : 0;
}

void OpenAlBackend::setListener(const Vec3& position, const Vec3& forward, const Vec3& up, float gain) {
    ALfloat pos[3];
    toAl(position, pos);
    ALfloat orientation[6];
    toAl(forward, orientation);
    toAl(up, orientation + 3);
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orientation);
    // Source velocities arrive relative to the listener, so a velocity here would count its motion
    // twice.
    alListener3f(AL_VELOCITY, 0, 0, 0);
    alListenerf(AL_GAIN, std::max(0.0f, gain));
}

void OpenAlBackend::update(float) {
    for (auto& [id, v] : impl_->voices)
        if (v.source != 0 && v.stream && v.streamState == VoiceState::Playing) impl_->pumpStream(v);
    for (auto it = impl_->buffers.begin(); it != impl_->buffers.end();) {
        // Voices hold their clip by shared pointer, so an expired clip means no voice still has
        // this buffer attached.
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = impl_->buffers.erase(it);
        } else {
            ++it;
        }
    }
}
