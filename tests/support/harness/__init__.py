"""Tandolo's programs run as a user runs them, for the real-display tests and the
benchmarks. Standard library only; the tools it drives (Xvfb, xdotool, xwininfo,
xev, ImageMagick, PulseAudio) are checked for when first needed, and a missing one
is a Skip. A script puts tests/support on sys.path and imports the parts it uses.

processes  step(text) (a check held), Failure (a check failed), Skip (cannot run
           here); need_tools(*names);
           run_tool(cmd, env) -> stdout; wait_until(pred, timeout) -> last value;
           wait_for(what, probe, timeout) -> value or Failure; start_process(cmd,
           cwd, env, log_path) in a session of its own; stop_process(p) ends it and
           its children; LineHelper(command, env, what): a helper of our own that
           says "ready", answers .ask(request) with "ok" and ends when its input
           closes; executable_of(pid), folder_of(pid), process_gone(pid),
           processes_running(executable, under).
usage      peak_memory_kib(pid), run_time_seconds(pid) (all threads, ns resolution),
           wait_quiet(pid, quiet, longest), run_measured(cmd) -> wall, cpu, peak KiB.
xserver    XServer(work_dir, window_manager=False): with-block Xvfb, with openbox on it
           where asked; .env(), .platform ("xcb"),
           .width/.height, .find_windows(title_re, timeout), .wait_window(...),
           .geometry(win) -> (origin, size), .window_pid(win), .window_name(win),
           .screenshot(origin) -> Shot, .click(x, y), .press_keys(win, keys),
           .type_text(win, text), .request_close(win) (WM_DELETE_WINDOW).
           MapWatcher(xserver).wait_map(timeout, check) -> time of the next map.
xorg       Xorg(work_dir, width, height, window_manager=True): with-block Xorg on the
           dummy video driver with the inputtest touch screen (root only), openbox
           on it unless told; an XServer with .finger_down/.finger_move/.finger_up(
           finger, x, y) and .tap(x, y) in screen pixels.
sway       Sway(work_dir, scale, pointer, float_app_id, nest_on=None): with-block
           headless sway, or nested on an Xorg (its touches and keys passed on),
           the same methods (windows are container ids, pixels logical; clicks
           through our virtual pointer client, close requests sway's own), and
           .keep_evidence(path) for sway's window tree. ScaledShot.sharp(rect).
display    Display: what both share (leaving the with block, find_windows and
           wait_window over a display's windows_named(pattern)). Program
           and Stage take any display with .work_dir, .platform, .env(), .running()
           and the window, input and screenshot methods above.
program    Program(display, executable, cwd, arguments, log_name, sound=SoundServer,
           home=folder, env={...}): .start(), .find_window(title) -> seconds since
           start, .shot(), .click(x, y) / .click_field(n) / .click_control(rect) in
           client pixels, .press_keys(keys), .request_close(), .wait_end(since,
           timeout), .close_as_user(timeout) -> (exit status, seconds), .output(),
           .check_running(when) (a Skip where Qt lacks the display's platform plugin),
           .stop(), .peak_memory_kib(), .run_time_seconds();
           expect_clean_exit(program, requested, timeout): status 0, no output.
screen     Shot: .pixel, .region(rect), .find_picture(pixels), .save_png(path), and the
           board read from the game window: .field_picture(n), .field_hidden(n), ...
board      the game window's layout (fields, controls, sizes), PictureSet(folder)
           .identify(region), picture_pixels(path), copy_pictures(src, dst).
play       the game played from screenshots: Looks (.of(region), .motif(shot, n)),
           Player, new_game, wait_shot, wait_for_backs, play_whole_game,
           open_board(program, looks, fields) -> {field: motif}, take_open_pairs,
           wait_message_box, close_message_box (by a key or the display's close
           request), REACTION (seconds a reaction may take).
closing    CLOSES: name -> scenario(program, pictures), the game closed mid-game, in
           the pause after a pair, at the end box and at a parents' page, each
           expected to end cleanly; the same on every display.
sound      SoundServer(work_dir, silence, microphone): with-block private PulseAudio
           with a null sink and, where asked, a pipe source as the default microphone,
           .client (its clients' environment), .samples(), .hang(), .resume(),
           .recording_streams(); Microphone(server).say(samples) speaks into it;
           Recorder(server).sounds() -> [(start on time.monotonic(), length)].
home       make_home(parent, pictures), write_user_dirs(home, pictures),
           own_pictures_folder(home, pictures).
scenarios  Stage(name, evidence): scratch folder, .xserver(), .display(d), .sound_server(),
           .recorder(s), .microphone(s), .program(display, ...), .process(cmd, log), .enter(cm),
           .at_end(f), .folder(name); all stopped at its end, evidence kept on
           failure. main(doc, scenarios, add_arguments) / run(...): the runner
           (exit 0, 1, SKIPPED = 77); step(text) as in processes.
bench      argument_parser(doc, rounds, companions) and programs_to_measure(parser,
           args, companions, targets) -> Programs (.tandolo, .bilder, .floor,
           .pictures), built by build_release(dir, targets) without --program;
           machine_description(), machine_line(m); rounds(names, count) -> (round,
           name) interleaved; median(values); start_until_mapped(program) -> the
           time its window was mapped.
"""
