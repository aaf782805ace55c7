/*
 * Gives every entry of the sound table its own sound source on the node, then plays or stops that
 * source when the game asks by name. Registration also adds two checks that report missing sounds
 * before they turn into warnings during play. After a world is copied, the entries are pointed at
 * the copy's sources.
 */
#include "core/audio_manager.h"

#include <set>

#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"

namespace lk {

void AudioManager::awake() {
    for (auto& s : sounds) {
        auto* src = node()->add<SoundSource>();
        // The resolved path wins; the path as written is the fallback when resolving left nothing.
        src->clip = s.clip.resolved.empty() ? s.clip.path : s.clip.resolved;
        src->name = s.name;
        src->volume = s.volume;
        src->pitch = s.pitch;
        src->loop = s.loop;
        s.source = src;
    }
}

Sound* AudioManager::find(const std::string& name) {
    for (auto& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

void AudioManager::Play_Sound(const std::string& name) {
    Sound* s = find(name);
    if (!s) {
        log().warning("Sound:" + name + "not found!");
        return;
    }
    // The source stays null until awake has run, and a request before that does nothing.
    if (s->source) s->source->play();
}

void AudioManager::Stop_Sound(const std::string& name) {
    Sound* s = find(name);
    if (!s) {
        log().warning("Sound:" + name + "not found!");
        return;
    }
    if (s->source) s->source->stop();
}

void AudioManager::register_class(BehaviourRegistry& reg) {
    reg.add<AudioManager>()
        .summary("The sound table: named sounds the game plays.")
        .setting("sounds", &AudioManager::sounds, "the named sounds the game plays")
        .op("Play_Sound", &AudioManager::Play_Sound)
        .op("Stop_Sound", &AudioManager::Stop_Sound)
        .check([](const AudioManager& a, Findings& out) {
            // The names the game plays; a missing one is only a warning at run time.
            static const char* kNames[] = {"Bg_snd", "Bgmove_snd", "Clk_snd", "Dooropen_snd", "Objhit_snd",
                                           "Gameover_snd", "objtake_snd", "clk_snd", "move_btn_snd", "wrong_clk_snd"};
            // Names compare by exact case, so "Clk_snd" and "clk_snd" each need an entry of their
            // own.
            std::set<std::string> have;
            for (auto& s : a.sounds) have.insert(s.name);
            std::string missing;
            // Builds a quoted list: without the first and last names it reads "Bg_snd",
            // "wrong_clk_snd".
            for (const char* n : kNames)
                if (!have.count(n)) missing += (missing.empty() ? "\"" : ", \"") + std::string(n) + "\"";
            if (!missing.empty())
                out.push_back({a.node(), "the sound table has no " + missing + "; the game plays nothing for those",
                               Severity::Warning});
        });
    // The check above runs on an existing table, so a scene with none needs this one on its root.
    reg.add_scene_check([](const Node& root, Findings& out) {
        if (root.behaviour("Global") && !tree_has_behaviour(root, AudioManager::kClassName))
            out.push_back({&root, "the scene has no sound table (an AudioManager with its sounds), so the game is silent",
                           Severity::Warning});
    });
}

// Source pointers must follow the clone map, or the copy would play and stop the original's
// sounds.
void AudioManager::resume_copy(const AudioManager&, const CloneMap& map) {
    for (Sound& s : sounds) Codec<SoundSource*>::remap(s.source, map);
}

} // namespace lk
