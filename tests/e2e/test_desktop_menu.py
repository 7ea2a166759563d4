"""The program on the Linux desktop: the menu program "sonivert-menu", the file managers'
actions it registers (Nautilus, Caja, Nemo, Dolphin, Thunar), the application's desktop
entry, and the hand-over of the selected files through "fns". HOME and the XDG folders
point into a temporary folder; the actions' command lines are expanded as each file manager
would and run for real."""
import configparser
import fcntl
import hashlib
import os
import shlex
import shutil
import stat
import subprocess
import time
import unittest
import urllib.parse
import xml.etree.ElementTree as ElementTree

from support import ProgramCopy, TempDirTestCase, decoded_samples, make_mp3, make_wav, run

CONVERT_ACTIONS = {"wav": "WAV", "mp3": "MP3", "wma": "WMA", "ogg": "OGG"}
LABELS = {"wav": "Convert to WAV", "mp3": "Convert to MP3", "wma": "Convert to WMA",
          "ogg": "Convert to OGG", "add": "Add to the Sonivert list", "options": "Options"}
AUDIO_TYPES = ["audio/x-wav", "audio/mpeg", "audio/x-ms-wma", "audio/ogg"]

# A stand-in for the program that keeps what it was handed: its arguments and the list.
FAKE_PROGRAM = """#!/bin/sh
here=$(dirname "$0")
cp "$here/fns" "$here/kept.$$"
cp "$here/fns" "$here/got-fns.tmp" && mv "$here/got-fns.tmp" "$here/got-fns"
printf '%s\\n' "$@" > "$here/got-args.tmp" && mv "$here/got-args.tmp" "$here/got-args"
sleep "${FAKE_SLEEP:-0}"
"""


def tree(folder):
    """Every file below folder with its content hash and permissions; folders as None."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.relpath(os.path.join(root, name), folder) + "/"] = None
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = (hashlib.sha256(f.read()).hexdigest(),
                                                        stat.S_IMODE(os.lstat(path).st_mode))
    return found


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def key_file(path):
    parser = configparser.RawConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser


def key_file_value(text):
    """A key file's escapes undone (\\\\, \\s, \\n, \\t, \\r)."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"\\": "\\", "s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def split_words(text):
    """Words of a command line as a POSIX shell, GLib's g_shell_parse_argv and the desktop
    entry rules read them: single quotes literal, in double quotes a backslash escapes only
    $ ` " and \\, outside quotes any character."""
    words, word, in_word, i = [], [], False, 0
    while i < len(text):
        c = text[i]
        if c in " \t\n":
            if in_word:
                words.append("".join(word))
                word, in_word = [], False
        elif c == "'":
            end = text.index("'", i + 1)
            word.append(text[i + 1:end])
            in_word, i = True, end
        elif c == '"':
            i += 1
            while text[i] != '"':
                if text[i] == "\\" and text[i + 1] in '$`"\\':
                    i += 1
                word.append(text[i])
                i += 1
            in_word = True
        elif c == "\\":
            word.append(text[i + 1])
            in_word, i = True, i + 1
        else:
            word.append(c)
            in_word = True
        i += 1
    if in_word:
        words.append("".join(word))
    return words


def expand(command, code, paths):
    """An Exec or command line with its field code replaced by the files, split into words
    as GLib's shell parser and the desktop entry rules do (double quotes with \\ escapes,
    single quotes literal)."""
    if code in ("%U", "%u"):
        files = " ".join(shlex.quote("file://" + urllib.parse.quote(p)) for p in paths)
    else:
        files = " ".join(shlex.quote(p) for p in paths)
    words = split_words(command.replace(code, "\x00"))
    expanded = []
    for word in words:
        expanded.extend(split_words(files) if word == "\x00" else [word.replace("%%", "%")])
    return expanded


class DesktopMenuTestCase(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.home = self.path("home")
        os.makedirs(self.home)
        self.data = os.path.join(self.home, "data")
        self.config = os.path.join(self.home, "config")
        self.env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=self.data,
                        XDG_CONFIG_HOME=self.config, QT_QPA_PLATFORM="offscreen",
                        SONIVERT_MESSAGE_TIMEOUT="0")
        # A program folder whose path needs every kind of quoting on a command line.
        parent = self.path("Programme 'x' $HOME & é")
        os.makedirs(parent)
        self.program = ProgramCopy(parent)
        self.menu = os.path.join(self.program.folder, "sonivert-menu")

    def menu_run(self, *args, check=True, env=None):
        result = subprocess.run([self.menu, *args], capture_output=True, text=True,
                                env=env or self.env, timeout=60)
        if check and result.returncode != 0:
            self.fail(f"sonivert-menu {args} failed ({result.returncode}): {result.stderr}")
        return result

    def register(self):
        self.menu_run("--register")

    # ---- the actions as each file manager runs them -------------------------------------

    def script(self, manager, action):
        base = os.path.join(self.data, "nautilus") if manager == "nautilus" else os.path.join(self.config, "caja")
        return os.path.join(base, "scripts", "Sonivert 2003", LABELS[action])

    def action_commands(self, action, paths):
        """The command each file manager runs for the action on the files, with its working
        folder: (manager, argv, cwd)."""
        folder = os.path.dirname(paths[0])
        # Nautilus and Caja run the script in the files' folder with their names.
        for manager in ("nautilus", "caja"):
            yield manager, [self.script(manager, action), *[os.path.basename(p) for p in paths]], folder
        nemo = key_file(os.path.join(self.data, "nemo", "actions", f"sonivert-2003-{action}.nemo_action"))
        yield "nemo", expand(key_file_value(nemo["Nemo Action"]["Exec"]), "%F", paths), "/"
        dolphin = key_file(os.path.join(self.data, "kio", "servicemenus", "sonivert-2003.desktop"))
        yield "dolphin", expand(key_file_value(dolphin[f"Desktop Action {action}"]["Exec"]), "%U", paths), "/"
        uca = ElementTree.parse(os.path.join(self.config, "Thunar", "uca.xml")).getroot()
        element = next(a for a in uca.findall("action") if a.findtext("unique-id") == f"sonivert-2003-{action}")
        yield "thunar", expand(element.findtext("command"), "%F", paths), "/"

    def wait_for_started_programs(self):
        """Returns once every program started by a menu action has let go of the lock."""
        with open(os.path.join(self.program.folder, "fns.lock")) as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)

    def wait_for(self, condition, what, timeout=120):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {what}")
            time.sleep(0.05)


class RegistrationTest(DesktopMenuTestCase):
    def test_register_writes_every_action_file_valid_and_again_identical(self):
        self.register()
        files = tree(self.home)
        for action in LABELS:
            for manager in ("nautilus", "caja"):
                script = os.path.relpath(self.script(manager, action), self.home)
                self.assertEqual(files[script][1], 0o755, script)
            self.assertIn(f"data/nemo/actions/sonivert-2003-{action}.nemo_action", files)
        dolphin = os.path.join(self.data, "kio", "servicemenus", "sonivert-2003.desktop")
        self.assertEqual(files["data/kio/servicemenus/sonivert-2003.desktop"][1], 0o755)
        run(["desktop-file-validate", dolphin])
        menu = key_file(dolphin)
        self.assertEqual(menu["Desktop Entry"]["X-KDE-Submenu"], "Sonivert 2003")
        self.assertEqual(menu["Desktop Entry"]["MimeType"].rstrip(";").split(";"), AUDIO_TYPES)
        self.assertEqual([menu[f"Desktop Action {a}"]["Name"] for a in LABELS], list(LABELS.values()))
        uca = os.path.join(self.config, "Thunar", "uca.xml")
        run(["xmllint", "--noout", uca])
        thunar = ElementTree.parse(uca).getroot().findall("action")
        self.assertEqual([a.findtext("name") for a in thunar], list(LABELS.values()))
        self.assertEqual({a.findtext("submenu") for a in thunar}, {"Sonivert 2003"})
        nemo = key_file(os.path.join(self.data, "nemo", "actions", "sonivert-2003-wav.nemo_action"))
        self.assertEqual(nemo["Nemo Action"]["Mimetypes"].rstrip(";").split(";"), AUDIO_TYPES)

        self.register()
        self.assertEqual(tree(self.home), files)

    def test_the_options_dialog_writes_the_same_actions_as_the_install_step(self):
        self.register()
        registered = tree(self.home)
        shutil.rmtree(self.data)
        shutil.rmtree(self.config)
        # The options dialog registers when it opens; the settings file is its last step.
        options = subprocess.Popen([self.program.exe, "o"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            self.wait_for(lambda: os.path.exists(os.path.join(self.program.folder, "sv.cfg")),
                          "the options dialog")
        finally:
            options.kill()
            options.wait()
        self.assertEqual(tree(self.home), registered)

    def test_unregister_removes_exactly_what_register_wrote(self):
        thunar = os.path.join(self.config, "Thunar")
        os.makedirs(thunar)
        users_own = ('<?xml version="1.0" encoding="UTF-8"?>\n<actions>\n<action>\n'
                     '\t<icon>utilities-terminal</icon>\n\t<name>Open Terminal Here</name>\n'
                     '\t<unique-id>1500000000000000-1</unique-id>\n'
                     '\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n'
                     '\t<description>Example for a custom action</description>\n\t<patterns>*</patterns>\n'
                     '\t<startup-notify/>\n\t<directories/>\n</action>\n</actions>\n')
        with open(os.path.join(thunar, "uca.xml"), "w") as f:
            f.write(users_own)
        os.makedirs(os.path.join(self.data, "nemo", "actions"))
        with open(os.path.join(self.data, "nemo", "actions", "mine.nemo_action"), "w") as f:
            f.write("[Nemo Action]\nName=Mine\nExec=true\nSelection=any\nExtensions=any;\n")
        before = tree(self.home)

        self.register()
        merged = os.path.join(thunar, "uca.xml")
        run(["xmllint", "--noout", merged])
        actions = ElementTree.parse(merged).getroot().findall("action")
        self.assertEqual(actions[0].findtext("name"), "Open Terminal Here")
        self.assertEqual(len(actions), 1 + len(LABELS))
        self.menu_run("--unregister")

        after = tree(self.home)
        # The registration's own store, the class root, stays: nothing removes its keys.
        del after["config/sonivert-2003/"], after["config/sonivert-2003/classes"]
        self.assertEqual(after, before)
        with open(merged) as f:
            self.assertEqual(f.read(), users_own)

    def test_desktop_entry_is_valid_and_opens_files_in_the_list(self):
        entry = self.path("sonivert-2003.desktop")
        with open(entry, "w") as f:
            f.write(self.menu_run("--desktop-entry").stdout)
        run(["desktop-file-validate", entry])
        parsed = key_file(entry)
        main = parsed["Desktop Entry"]
        self.assertEqual(main["MimeType"].rstrip(";").split(";"), AUDIO_TYPES)
        self.assertEqual(main["Icon"], "sonivert-2003")
        self.assertEqual(expand(key_file_value(main["Exec"]), "%F", ["/m/x y.wav"]),
                         [self.menu, "a", "/m/x y.wav"])
        self.assertEqual(parsed["Desktop Action options"]["Name"], "Options")
        self.assertEqual(parsed["Desktop Action rip-cd"]["Name"], "Rip an audio CD")
        self.assertEqual(split_words(key_file_value(parsed["Desktop Action rip-cd"]["Exec"])),
                         [self.program.exe, "r", "D"])


class HandOverTest(DesktopMenuTestCase):
    def setUp(self):
        super().setUp()
        self.music = self.path("Musik für Gäste")
        os.makedirs(self.music)
        self.sources = [make_wav(os.path.join(self.music, "plain.wav"), seconds=0.5),
                        make_wav(os.path.join(self.music, "Grüße aus 'Köln' & co.wav"), seconds=0.7)]

    def use_fake_program(self):
        with open(self.program.exe, "w") as f:
            f.write(FAKE_PROGRAM)
        os.chmod(self.program.exe, 0o755)

    def handed(self):
        """The list and the arguments the stand-in was started with, once it has run."""
        got = os.path.join(self.program.folder, "got-args")
        self.wait_for(lambda: os.path.exists(got), "the program to be started", timeout=30)
        with open(os.path.join(self.program.folder, "got-fns"), "rb") as f:
            fns = f.read()
        with open(got) as f:
            args = f.read().splitlines()
        os.remove(got)
        return fns, args

    def test_every_action_of_every_file_manager_hands_over_the_right_list(self):
        self.register()
        self.use_fake_program()
        for action in LABELS:
            for manager, argv, cwd in self.action_commands(action, self.sources):
                with self.subTest(manager=manager, action=action):
                    subprocess.run(argv, cwd=cwd, env=self.env, check=True, timeout=30)
                    fns, args = self.handed()
                    mode = {"add": "a", "options": "o"}.get(action, "c")
                    self.assertEqual(args, [mode])
                    if action == "options":
                        continue
                    target = CONVERT_ACTIONS.get(action, "NA")
                    expected = "".join(line + "\r\n" for line in [f"DestFormat={target}", *self.sources])
                    self.assertEqual(fns, expected.encode())
        self.wait_for_started_programs()

    def test_each_file_manager_converts_both_files(self):
        self.register()
        # One target for each file manager, so every target and every manager runs once.
        plan = {"nautilus": "mp3", "caja": "wav", "nemo": "ogg", "dolphin": "wma", "thunar": "mp3"}
        for manager, action in plan.items():
            # Sources of another kind than the target, in a folder of their own.
            folder = self.path(f"{manager} Lieder für Gäste")
            os.makedirs(folder)
            make = make_mp3 if action == "wav" else make_wav
            sources = [make(os.path.join(folder, f"plain.{'mp3' if action == 'wav' else 'wav'}"), seconds=0.5),
                       make(os.path.join(folder, f"Grüße aus 'Köln' & co.{'mp3' if action == 'wav' else 'wav'}"),
                            seconds=0.7)]
            argv, cwd = next((a, c) for m, a, c in self.action_commands(action, sources) if m == manager)
            with self.subTest(manager=manager, action=action):
                log = self.path(f"{manager}.log")
                with open(log, "w") as err:
                    subprocess.run(argv, cwd=cwd, env=self.env, check=True, timeout=30,
                                   stdout=subprocess.DEVNULL, stderr=err)
                # The menu program returns at once; the program it started ends the batch.
                self.wait_for(lambda: "Job's Done!" in read_text(log), "Job's Done!")
                self.wait_for(lambda: not self.program.handoff_exists(), "the list to be deleted", timeout=30)
                for source, seconds in zip(sources, (0.5, 0.7)):
                    result = os.path.splitext(source)[0] + "." + action
                    self.assertTrue(os.path.exists(result), result)
                    self.assertAlmostEqual(decoded_samples(result) / 44100, seconds, delta=0.06)

    def test_remote_files_and_unknown_targets_are_refused(self):
        for args, message in ((["c", "MP3", "sftp://host/music/a.wav"], "local files only"),
                              (["c", "MP3", "file://elsewhere/music/a.wav"], "local files only"),
                              (["c", "FLAC", self.sources[0]], "WAV, MP3, WMA or OGG"),
                              (["c", "MP3"], "No files")):
            with self.subTest(args=args):
                result = self.menu_run(*args, check=False)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertFalse(self.program.handoff_exists())

    def test_two_actions_at_once_never_mix_their_lists(self):
        self.use_fake_program()
        env = dict(self.env, FAKE_SLEEP="1")
        first = subprocess.Popen([self.menu, "c", "MP3", self.sources[0]], env=env)
        second = subprocess.Popen([self.menu, "a", self.sources[1]], env=env)
        self.assertEqual((first.wait(30), second.wait(30)), (0, 0))
        folder = self.program.folder
        self.wait_for(lambda: len([n for n in os.listdir(folder) if n.startswith("kept.")]) == 2,
                      "both programs", timeout=30)
        self.wait_for_started_programs()
        lists = set()
        for name in os.listdir(folder):
            if name.startswith("kept."):
                with open(os.path.join(folder, name), "rb") as f:
                    lists.add(f.read())
        self.assertEqual(lists, {f"DestFormat=MP3\r\n{self.sources[0]}\r\n".encode(),
                                 f"DestFormat=NA\r\n{self.sources[1]}\r\n".encode()})

    def test_an_action_that_cannot_hand_over_in_time_says_so_and_keeps_the_list(self):
        self.use_fake_program()
        holder = subprocess.Popen([self.menu, "c", "WAV", self.sources[0]],
                                  env=dict(self.env, FAKE_SLEEP="4"))
        self.assertEqual(holder.wait(30), 0)
        self.handed()
        late = self.menu_run("c", "OGG", self.sources[1], check=False,
                             env=dict(self.env, SONIVERT_MENU_WAIT="1"))
        self.assertEqual(late.returncode, 3)
        self.assertIn("try again", late.stderr)
        with open(os.path.join(self.program.folder, "fns"), "rb") as f:
            self.assertEqual(f.read(), f"DestFormat=WAV\r\n{self.sources[0]}\r\n".encode())
        self.wait_for_started_programs()


if __name__ == "__main__":
    unittest.main()
