/*
 * Builds clips, either decoded from a file or wrapped around samples already in memory, and
 * converts clip handles to and from scene data. Loading takes the format and length from the
 * decoder first, then either decodes everything or leaves the samples empty for streaming. A
 * handle read from scene data gets its clip through the audio system.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Runtime.h"

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& file, const std::string& name,
                                                 double streamAboveSeconds, std::string& error) {
    auto decoder = AudioDecoder::open(file, error);
    if (!decoder) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->file = file;
    clip->sampleRate = decoder->sampleRate();
    clip->channels = decoder->channels();
    clip->frames = decoder->frames();
    if (clip->frames <= 0) {
        error = "holds no sound";
        return nullptr;
    }
    // Strictly longer: with a limit of 10 seconds, a clip of exactly 10 is still decoded whole.
    clip->streamed = clip->duration() > streamAboveSeconds;
    if (!clip->streamed) {
        clip->samples.resize(static_cast<std::size_t>(clip->frames * clip->channels));
        const std::int64_t got = decoder->read(clip->samples.data(), clip->frames);
        if (got < clip->frames) {
            error = "ends before its stated length";
            return nullptr;
        }
    }
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<std::int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    // Counted before the samples are moved away. An incomplete last frame is left out, so 5 stereo
    // samples give 2 frames.
    clip->frames = channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    clip->samples = std::move(samples);
    return clip;
}

void FieldCodec<AudioClipHandle>::read(const Json& j, AudioClipHandle& v, FieldContext& c) {
    v = {};
    if (j.is_null()) return;
    if (!j.is_string()) c.fail("expected a clip name, got " + fields_detail::kindOf(j));
    // The name stays even when no clip is found, so write gives the same name back.
    v.name = j.get<std::string>();
    if (v.name.empty()) return;
    if (AudioSystem* audio = c.runtime().system<AudioSystem>()) v.clip = audio->clip(v.name, c.location());
}

Json FieldCodec<AudioClipHandle>::write(const AudioClipHandle& v, FieldContext&) {
    return v.name.empty() ? Json() : Json(v.name);
}
