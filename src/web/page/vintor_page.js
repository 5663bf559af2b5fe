// The browser's side of the game: it lays the field out, hands the game the animation frames,
// the pointer and the decoded pictures, and plays the sounds the game asks for. The rules run
// in the WebAssembly module (src/web/web_main.cpp).
"use strict";

(() => {
    /// The page's files by their plain names ("vintor.wasm"), as the server has them.
    const files = JSON.parse(document.getElementById("vintor-files").textContent);
    const fieldWidth = 800;
    const fieldHeight = 600;
    /// Below this whole factor the field is fitted smoothly instead, as the desktop does.
    const leastCrispFactor = 2;
    const canvas = document.getElementById("field");
    const context = canvas.getContext("2d");
    const frameImage = context.createImageData(fieldWidth, fieldHeight);
    /// The translation the desktop speaks to a system whose first language is English.
    const english = (navigator.languages?.[0] ?? navigator.language ?? "").toLowerCase()
        .startsWith("en");
    document.documentElement.lang = english ? "en" : "ru";

    // ---- The field's place in the window, as the desktop's field_scaling does it.

    function placeField() {
        const areaWidth = window.innerWidth;
        const areaHeight = window.innerHeight;
        const factor = Math.min(Math.floor(areaWidth / fieldWidth),
            Math.floor(areaHeight / fieldHeight));
        const crisp = factor >= leastCrispFactor ||
            (areaWidth === fieldWidth && areaHeight === fieldHeight);
        const scale = crisp ? Math.max(factor, 1)
            : Math.min(areaWidth / fieldWidth, areaHeight / fieldHeight);
        const width = Math.floor(fieldWidth * scale);
        const height = Math.floor(fieldHeight * scale);
        canvas.style.width = `${width}px`;
        canvas.style.height = `${height}px`;
        canvas.style.left = `${Math.floor((areaWidth - width) / 2)}px`;
        canvas.style.top = `${Math.floor((areaHeight - height) / 2)}px`;
        canvas.classList.toggle("crisp", crisp);
    }

    /// The field pixel under a pointer event; null outside the field.
    function fieldPixel(event) {
        const shown = canvas.getBoundingClientRect();
        const x = Math.floor((event.clientX - shown.left) * fieldWidth / shown.width);
        const y = Math.floor((event.clientY - shown.top) * fieldHeight / shown.height);
        return x >= 0 && x < fieldWidth && y >= 0 && y < fieldHeight ? {x, y} : null;
    }

    // ---- Sounds, by the game's Sound numbers, with the desktop's voice rules: a looped sound
    // has one voice that a new start rewinds; one-shots take a voice each, up to a limit beyond
    // which the oldest is cut off; a level change reaches the looped voice, while one-shots keep
    // the level they started with.

    const sounds = [
        {file: "hit.wav", looped: false, limit: 0},
        {file: "skip.wav", looped: false, limit: 0},
        {file: "miss.wav", looped: false, limit: 0},
        {file: "start.wav", looped: false, limit: 1},
        {file: "begin.wav", looped: true, limit: 0},
        {file: "gameover.wav", looped: false, limit: 1},
        {file: "life.wav", looped: false, limit: 0},
        {file: "select.wav", looped: false, limit: 0},
        {file: "levelup.wav", looped: false, limit: 0},
    ].map(traits => ({...traits, bytes: null, buffer: null, own: null, pool: [], wanted: false}));

    class SoundBoard {
        constructor() {
            this.audio = null;
            this.full = true;
            this.visible = !document.hidden;
        }

        /// Browsers let a page sound only from a person's gesture on: the first press.
        unlock() {
            if (!this.audio) {
                this.audio = new AudioContext();
                sounds.forEach(sound => this.decode(sound));
            }
            this.follow();
        }

        /// A hidden page is muted, as the desktop mutes an inactive window.
        setVisible(visible) {
            this.visible = visible;
            this.follow();
        }

        follow() {
            if (!this.audio) {
                return;
            }
            if (this.visible) {
                this.audio.resume();
            } else {
                this.audio.suspend();
            }
        }

        /// The recordings come after the title screen, the long title music last.
        async fetchAll() {
            const titleMusicLast = [...sounds].sort((a, b) => a.looped - b.looped);
            for (const sound of titleMusicLast) {
                const reply = await fetch(files[`recordings/${sound.file}`]);
                sound.bytes = await reply.arrayBuffer();
                this.decode(sound);
            }
        }

        async decode(sound) {
            if (!this.audio || !sound.bytes || sound.buffer) {
                return;
            }
            const bytes = sound.bytes;
            sound.bytes = null;
            sound.buffer = await this.audio.decodeAudioData(bytes);
            if (sound.looped && sound.wanted) {
                this.startLooped(sound);
            }
        }

        level() {
            return this.full ? 1 : 0;
        }

        voice(sound, loop) {
            const source = this.audio.createBufferSource();
            const gain = this.audio.createGain();
            source.buffer = sound.buffer;
            source.loop = loop;
            gain.gain.value = this.level();
            source.connect(gain).connect(this.audio.destination);
            source.start();
            return {source, gain};
        }

        startLooped(sound) {
            this.stopVoice(sound.own);
            sound.own = this.voice(sound, true);
        }

        start(index) {
            const sound = sounds[index];
            if (sound.looped) {
                sound.wanted = true;
                if (sound.buffer) {
                    this.startLooped(sound);
                }
                return;
            }
            if (!sound.buffer) {
                return;
            }
            if (sound.limit > 0 && sound.pool.length >= sound.limit) {
                this.stopVoice(sound.pool.shift());
            }
            // A silent one-shot would never be heard: it is not started at all.
            if (!this.full) {
                return;
            }
            const played = this.voice(sound, false);
            sound.pool.push(played);
            played.source.onended = () => {
                sound.pool = sound.pool.filter(voice => voice !== played);
            };
        }

        stop(index) {
            const sound = sounds[index];
            sound.wanted = false;
            this.stopVoice(sound.own);
            sound.own = null;
            sound.pool.forEach(voice => this.stopVoice(voice));
            sound.pool = [];
        }

        stopVoice(voice) {
            voice?.source.stop();
        }

        setLevels(full) {
            this.full = full;
            sounds.forEach(sound => {
                if (sound.own) {
                    sound.own.gain.gain.value = this.level();
                }
            });
        }
    }

    const soundBoard = new SoundBoard();

    // ---- The WebAssembly module and what it calls out for.

    const pageSide = {
        startPlayback: sound => soundBoard.start(sound),
        stopPlayback: sound => soundBoard.stop(sound),
        setSoundLevels: full => soundBoard.setLevels(full),
        setCursor: crossHair => {
            canvas.style.cursor = crossHair ? "crosshair" : "default";
        },
        // Both lead back to the score table the game was opened from.
        leaveGame: () => location.assign("../index.php"),
        openScorePage: () => location.assign("../index.php"),
    };

    window.Module = {
        page: pageSide,
        locateFile: name => files[name],
        onRuntimeInitialized: start,
    };

    /// The game's 0xAARRGGBB and the canvas's bytes, red first (0xAABBGGRR on every
    /// little-endian machine, which is every machine browsers run on), one into the other.
    function swapRedAndBlue(pixel) {
        return (pixel & 0xff00ff00) | ((pixel >>> 16) & 0xff) | ((pixel & 0xff) << 16);
    }

    /// The seam where a frame reaches the screen: the game's 800 x 600 pixels, 0xAARRGGBB each,
    /// drawn into the canvas.
    function presentFrame(address) {
        const pixels = new Uint32Array(Module.HEAPU32.buffer, address, fieldWidth * fieldHeight);
        const shown = new Uint32Array(frameImage.data.buffer);
        for (let i = 0; i < pixels.length; ++i) {
            shown[i] = swapRedAndBlue(pixels[i]);
        }
        context.putImageData(frameImage, 0, 0);
    }

    let animating = false;
    /// The background picture is in, and whether the frame that shows it has been drawn.
    let backgroundIn = false;
    let titleShown = false;

    /// The title screen is on the canvas: it is marked for those who time the page, and the
    /// recordings follow, the title music last, so that they never hold the title screen up.
    function titleScreenShown() {
        titleShown = true;
        performance.mark("vintor-title-screen");
        document.body.dataset.state = "title";
        soundBoard.fetchAll();
    }

    function animate(now) {
        if (document.hidden) {
            animating = false;
            return;
        }
        const frame = Module._vintor_frame(now);
        if (frame) {
            presentFrame(frame);
            if (backgroundIn && !titleShown) {
                titleScreenShown();
            }
        }
        requestAnimationFrame(animate);
    }

    function resumeAnimation() {
        if (!animating && !document.hidden) {
            animating = true;
            requestAnimationFrame(animate);
        }
    }

    /// The pictures by their stored names ("fon"), decoded by the browser as stored, colours
    /// untouched, into 0xAARRGGBB pixels. They load at once, beside the module.
    const decodedPictures = new Map(Object.keys(files)
        .filter(name => name.startsWith("pictures/") && !name.startsWith("pictures/en/"))
        .map(name => {
            const stored = name.slice("pictures/".length, -".png".length);
            const translated = english && files[`pictures/en/${stored}.png`];
            return [stored, decodePicture(translated || files[name])];
        }));

    async function decodePicture(url) {
        const reply = await fetch(url);
        const bitmap = await createImageBitmap(await reply.blob(),
            {colorSpaceConversion: "none", premultiplyAlpha: "none"});
        const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
        const drawing = scratch.getContext("2d");
        drawing.drawImage(bitmap, 0, 0);
        const pixels = new Uint32Array(
            drawing.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer);
        for (let i = 0; i < pixels.length; ++i) {
            pixels[i] = swapRedAndBlue(pixels[i]);
        }
        return {width: bitmap.width, height: bitmap.height, pixels};
    }

    /// Hands each picture to the game as it comes, by its place in the image list.
    function handInPictures() {
        const count = Module._vintor_picture_count();
        for (let index = 0; index < count; ++index) {
            const name = Module.UTF8ToString(Module._vintor_picture_name(index)).toLowerCase();
            decodedPictures.get(name).then(picture => {
                const address = Module._malloc(picture.pixels.length * 4);
                Module.HEAPU32.set(picture.pixels, address / 4);
                Module._vintor_set_picture(index, picture.width, picture.height, address);
                Module._free(address);
                if (index === 0) {
                    // The list's first picture is the background: the title screen shows with
                    // the next frame.
                    backgroundIn = true;
                }
            });
        }
    }

    function start() {
        const seed = crypto.getRandomValues(new Uint32Array(2));
        Module._vintor_start(seed[0], seed[1], performance.now());
        placeField();
        resumeAnimation();
        handInPictures();
    }

    // ---- The pointer: a mouse button or a touch presses the field; the mouse's moves are the
    // hover, which a touch does not have.

    canvas.addEventListener("pointerdown", event => {
        event.preventDefault();
        soundBoard.unlock();
        const at = fieldPixel(event);
        if (at && Module._vintor_press) {
            Module._vintor_press(at.x, at.y, performance.now());
        }
    });
    canvas.addEventListener("pointermove", event => {
        const at = fieldPixel(event);
        if (at && event.pointerType === "mouse" && Module._vintor_move) {
            Module._vintor_move(at.x, at.y);
        }
    });
    canvas.addEventListener("contextmenu", event => event.preventDefault());
    canvas.addEventListener("wheel", event => event.preventDefault(), {passive: false});
    canvas.addEventListener("touchstart", event => event.preventDefault(), {passive: false});
    window.addEventListener("resize", placeField);
    // A hidden page gets no frames, so the ticks stop; back in view it goes on as a held
    // window does.
    document.addEventListener("visibilitychange", () => {
        soundBoard.setVisible(!document.hidden);
        if (Module._vintor_frame) {
            resumeAnimation();
        }
    });
})();
