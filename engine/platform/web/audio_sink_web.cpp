// The browser output: an AudioContext at 48 kHz with an AudioWorklet that plays from its own
// ring, fed by port.postMessage from the main loop (no threads, no shared memory). The context
// starts suspended until the page sees a first click, touch or key (browsers demand a
// gesture); until then frames_wanted() is 0 and the mixer idles.
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_sink.h"
#include "engine/core/log.h"

#include <emscripten.h>

namespace {

constexpr int lead_frames = 4800;  // 100 ms ahead of the device: no underruns at 60 Hz

// EM_JS bodies are joined onto one line: only block comments inside them.
EM_JS(int, bury_wa_open, (int rate, int lead), {
    if (typeof AudioContext === 'undefined' || typeof AudioWorkletNode === 'undefined') return 0;
    var ctx;
    try { ctx = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' }); } catch (e) { return 0; }
    var state = { ctx: ctx, node: null, produced: 0, lead: lead, rate: rate };
    Module.buryAudio = state;
    var src = `
class BuryRingPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.size = 16384; this.l = new Float32Array(this.size); this.r = new Float32Array(this.size);
    this.w = 0; this.rd = 0;
    this.port.onmessage = (e) => {
      const a = e.data; const n = a.length >> 1;
      for (let i = 0; i < n; i++) {
        if (this.w - this.rd >= this.size) this.rd++;
        const at = this.w % this.size; this.l[at] = a[2 * i]; this.r[at] = a[2 * i + 1]; this.w++;
      }
    };
  }
  process(inputs, outputs) {
    const out = outputs[0]; const L = out[0]; const R = out[1] || out[0];
    for (let i = 0; i < L.length; i++) {
      if (this.rd < this.w) { const at = this.rd % this.size; L[i] = this.l[at]; R[i] = this.r[at]; this.rd++; }
      else { L[i] = 0; R[i] = 0; }
    }
    return true;
  }
}
registerProcessor('bury-ring-player', BuryRingPlayer);
`;
    var url = URL.createObjectURL(new Blob([src], { type: 'application/javascript' }));
    ctx.audioWorklet.addModule(url).then(function() {
        state.node = new AudioWorkletNode(ctx, 'bury-ring-player',
            { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        state.node.connect(ctx.destination);
    }).catch(function(e) { console.warn('WebAudioSink: worklet failed: ' + e); });
    var resume = function() { if (ctx.state !== 'running') ctx.resume(); };
    ['pointerdown', 'mousedown', 'touchstart', 'keydown'].forEach(function(type) {
        window.addEventListener(type, resume, { capture: true, passive: true });
    });
    return 1;
});

EM_JS(int, bury_wa_frames_wanted, (), {
    var s = Module.buryAudio;
    if (!s || !s.node || s.ctx.state !== 'running') return 0;
    var played = Math.floor(s.ctx.currentTime * s.rate);
    if (s.produced < played) s.produced = played; /* after an underrun: catch up */
    var want = played + s.lead - s.produced;
    return want > 0 ? Math.min(want, 16384) : 0;
});

EM_JS(void, bury_wa_push, (const float* samples, int frames), {
    var s = Module.buryAudio;
    if (!s || !s.node) return;
    var a = HEAPF32.slice(samples >> 2, (samples >> 2) + 2 * frames);
    s.node.port.postMessage(a, [a.buffer]);
    s.produced += frames;
});

EM_JS(int, bury_wa_running, (), {
    var s = Module.buryAudio;
    return s && s.node && s.ctx.state === 'running' ? 1 : 0;
});

class WebAudioSink : public AudioSink {
public:
    const char* get_class_name() const override { return "WebAudioSink"; }
    int frames_wanted(double /*real_delta*/) override { return bury_wa_frames_wanted(); }
    void push(const float* samples, int frames) override { bury_wa_push(samples, frames); }
    bool is_audible() const override { return bury_wa_running() != 0; }
};

}  // namespace

std::unique_ptr<AudioSink> open_device_audio_sink() {
    if (!bury_wa_open(AudioServer::mix_rate, lead_frames)) {
        log_warning("WebAudioSink: this browser has no AudioWorklet, running silent");
        return nullptr;
    }
    return std::make_unique<WebAudioSink>();
}
