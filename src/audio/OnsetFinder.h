// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <span>

namespace orva {

/// How an answer's sound begins.
enum class OnsetKind {
    Undecided, ///< the recording does not say clearly where the voice began
    Burst, ///< the release of a stop consonant (/p t k b d g/)
    Frication, ///< the noise of a fricative (/s f ʃ/), rising over tens of ms
    Voicing, ///< a vowel or a voiced sound: periodic from its first period
};

/// The stored names of the kinds ("burst", "frication", "voicing", "undecided").
QString onsetKindName(OnsetKind kind);
/// The kind of a stored name; nothing for a name that is none of them.
std::optional<OnsetKind> onsetKindFromName(const QString &name);

/// Where the voice really began in one recorded answer; sample indices count from the answer's
/// first sample.
struct AcousticOnset
{
    OnsetKind kind = OnsetKind::Undecided;
    /// The first sample of the answer's sound; -1 when undecided.
    qint64 onsetSample = -1;
    /// For a stop (kind Burst): the first sample of its voicing, when the answer has voicing.
    std::optional<qint64> voicingSample;
    /// Why the onset is undecided, for the log; empty otherwise.
    QString reason;

    bool isDecided() const { return kind != OnsetKind::Undecided; }
};

/// Finds the acoustic onset of one recorded answer: from the voice key's trigger back to where the
/// signal leaves the noise floor measured before the syllable started, in three bands (broad
/// above 150 Hz, voicing below 900 Hz, bursts and frication above 2.5 kHz), with a minimum duration
/// that drops clicks and a silence that keeps an earlier breath apart; from there back, to the
/// sample, by a change detector (a CUSUM of the log-likelihood of sound against the noise's own
/// statistics) in the band of releases and aspiration, 1 to 8 kHz, where the rumble of a room and
/// the hiss of a line are weakest: a weak release only some dB above the noise, or the first ms
/// of a rise, is found there when the frames do not stand out. The voice key may have fired
/// on a click, a breath or room noise: the answer is then the first voiced sound after it. Says
/// "undecided" rather than guess when the noise before the syllable is missing, when nothing after
/// the trigger stands 6 dB above it, or when the sound reaches back to the syllable start.
/// Pure function of its input, some tens of ms for an answer of a few seconds; any thread (best not
/// the UI thread).
class OnsetFinder
{
public:
    /// Noise before the syllable start that the finder needs at least.
    static constexpr int kMinNoiseMs = 20;
    /// A sound with fewer ms within 10 dB of its loudest is a click.
    static constexpr int kMinSoundMs = 3;
    /// A silence longer than this separates the answer from an earlier sound (a breath).
    static constexpr int kMaxGapMs = 25;
    /// Sound without voicing this long is taken as the answer when none has voicing.
    static constexpr int kMinSyllableMs = 60;
    /// Faint sound (less than 6 dB above the noise) belongs to the answer only this close to it.
    static constexpr int kMaxFaintGapMs = 15;
    /// A release and its aspiration that stand too little above the noise to be found frame by
    /// frame are looked for this far before the sound found.
    static constexpr int kMaxClimbMs = 80;

    /// `samples`: the answer, 16-bit mono at `sampleRate`; `syllableStart` and `trigger` (the
    /// sample at which the voice key fired) index into it. The noise floor comes from the samples
    /// before `syllableStart`.
    static AcousticOnset
    find(std::span<const qint16> samples, qint64 syllableStart, qint64 trigger, int sampleRate);
};

} // namespace orva
