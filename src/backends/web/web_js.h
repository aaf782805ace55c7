#pragma once
// The page side of the web back end: functions of library_latchkey.js that
// the C++ code calls. Strings cross as UTF-8 C strings; data is always an
// argument, never pasted into code.
#include <cstdint>

extern "C" {

// Canvas: its backing size follows its layout size; a frame is framed by begin/end.
int lkjs_canvas_width();
int lkjs_canvas_height();
void lkjs_frame_begin();
void lkjs_frame_end();
// The six numbers map the unit square [-0.5, 0.5]^2 (y down) to canvas pixels.
void lkjs_draw_image(int image, float a, float b, float c, float d, float e, float f, float r, float g, float bl,
                     float alpha);
void lkjs_fill_rect(float a, float b, float c, float d, float e, float f, float r, float g, float bl, float alpha);
// Text in its own pixel space (x right, y down, origin at the box centre).
void lkjs_draw_text(const char* text, const char* font_file, float px, float wrap_px, int align, float a, float b,
                    float c, float d, float e, float f, float r, float g, float bl, float alpha);
// Blurs what is drawn so far, for an overlay with a "_Size".
void lkjs_blur_backdrop(float radius_px);

// The scene's files that the page fetches by address (pictures, sounds,
// fonts): 1 when the build listed `path`, with a picture's width and height
// in `size` (0 when it is no PNG), else 0. The page prefetches the files of
// the scene in `folder` once its first frame is complete.
int lkjs_scene_file(const char* path, int* size);
void lkjs_use_scene(const char* folder);

// Images, by handle (0 is none).
int lkjs_image_from_file(const char* path);
int lkjs_image_from_rgba(const std::uint8_t* pixels, int width, int height);
void lkjs_image_free(int image);
int lkjs_capture_canvas();
int lkjs_export_png(int image, const char* path);

// Web Audio voices.
void lkjs_audio_play(int voice, const char* path, float volume, float pitch, int loop);
void lkjs_audio_stop(int voice);
int lkjs_audio_playing(int voice);
void lkjs_audio_pause(int paused);
void lkjs_audio_volume(float volume);

// fetch; the answer comes back through lk_web_http_done.
void lkjs_http_get(int id, const char* url, int image);

// The page.
void lkjs_call_bridge(const char* name, const char* args_json);
// A new tab with `url`, without an opener (window.open); a refusal is logged on the page.
void lkjs_open_url(const char* url);
void lkjs_log(int level, const char* text);
void lkjs_vibrate();
void lkjs_set_cursor(int image, float hot_x, float hot_y);
void lkjs_ready();
void lkjs_fatal(const char* text);
}
