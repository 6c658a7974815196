// The course player's clock. The server counts the study time; this script only reports in
// while the page is open, says whether it is visible, shows what the server has counted, and
// saves: when the save button is pressed, and by itself once the chapter's time is full.
(function () {
    'use strict';
    var cfg = window.SIM_PLAYER || {};
    var base = '?pid=' + encodeURIComponent(cfg.pid);
    var timer = null;
    var inFlight = false;
    var again = false;
    var ended = false;
    var boxClosed = false;
    var endSaving = false;
    var endAsked = false;

    // Controls are found by their role: a page may have lost an id, a person can still use them.
    function control(role) {
        return document.querySelector('[data-role="' + role + '"]');
    }

    // The study time lives in frame 0, or in the page itself when the player has no frames.
    function infoDocument() {
        try {
            return window.frames.length > 0 ? window.frames[0].document : document;
        } catch (e) {
            return null;
        }
    }

    function box() {
        return document.getElementById('divNextWareLink');
    }

    function showBox() {
        var b = box();
        if (!b || boxClosed)
            return;
        if (cfg.nextBoxUnstyled)
            b.style.removeProperty('display'); // the style sheet shows it
        else
            b.style.display = 'block';
    }

    function show(r) {
        var doc = infoDocument();
        if (doc) {
            var len = doc.getElementById('LenInfoDiv');
            if (len)
                len.textContent = r.text;
            var bar = doc.getElementById('barFill');
            if (bar)
                bar.style.width = r.percent + '%';
            var state = doc.getElementById('stateText');
            if (state)
                state.textContent = !r.ready ? '课件加载中' : r.done ? '本讲学习时间已满' : '学习中...';
        }
        if (r.done)
            showBox();
    }

    function parse(x) {
        try { return JSON.parse(x.responseText); } catch (e) { return null; }
    }

    function post(path, extra, done) {
        var x = new XMLHttpRequest();
        x.open('POST', path + base + extra, true);
        x.onload = function () { done(parse(x)); };
        x.onerror = function () { done(null); };
        x.send();
    }

    // A save made inside the click, as older pages do: the click returns only with the answer.
    function postNow(path, extra) {
        var x = new XMLHttpRequest();
        try {
            x.open('POST', path + base + extra, false);
            x.send();
        } catch (e) {
            return null;
        }
        return parse(x);
    }

    function handle(r) {
        if (!r)
            return false;
        if (r.expired) {
            ended = true;
            top.location.href = r.login;
            return false;
        }
        if (r.closed) {
            // The server no longer knows this player: its clock stays where it is until reload.
            ended = true;
            return false;
        }
        show(r);
        return true;
    }

    function askToGoOn() {
        if (!cfg.confirmAtChapterEnd || endAsked)
            return;
        endAsked = true;
        report('end-confirm');
        var next = control('next');
        if (window.confirm('本讲学习时间已满，是否进入下一讲？') && next)
            window.location.href = next.href;
    }

    // The chapter's time is full: the player saves it itself, and only then offers what follows.
    function saveChapterEnd() {
        if (endSaving)
            return;
        endSaving = true;
        post('/Study/SavePos.aspx', '&by=chapter-end', function (r) {
            endSaving = false;
            if (handle(r) && r.done)
                askToGoOn();
        });
    }

    function schedule() {
        if (!ended)
            timer = window.setTimeout(beat, cfg.beatMs);
    }

    function beat() {
        if (ended)
            return;
        if (inFlight) {
            again = true;
            return;
        }
        window.clearTimeout(timer);
        inFlight = true;
        var visible = document.visibilityState === 'visible' ? '1' : '0';
        post('/Study/Heartbeat.aspx', '&visible=' + visible, function (r) {
            inFlight = false;
            if (handle(r) && r.full && !r.done)
                saveChapterEnd();
            if (again) {
                again = false;
                beat();
            } else {
                schedule();
            }
        });
    }

    function report(kind) {
        navigator.sendBeacon('/Study/Event.aspx' + base + '&kind=' + kind);
    }

    control('save').addEventListener('click', function () {
        if (cfg.saveInClick) {
            var r = postNow('/Study/SavePos.aspx', '&by=button&sync=1');
            if (handle(r)) {
                if (r.clickAlert)
                    window.alert(r.clickAlert);
                if (r.alert)
                    window.setTimeout(function () { window.alert(r.alert); }, 0);
            }
            return;
        }
        post('/Study/SavePos.aspx', '&by=button', function (r) {
            if (handle(r) && r.alert)
                window.alert(r.alert);
        });
    });

    control('close').addEventListener('click', function () {
        if (cfg.confirmOnClose) {
            report('confirm');
            if (!window.confirm('确定要关闭本提示框吗？'))
                return;
        }
        boxClosed = true;
        box().style.display = 'none';
    });

    if (cfg.leaveQuestion) {
        window.addEventListener('beforeunload', function (e) {
            report('leave');
            e.preventDefault();
            e.returnValue = '您的学习进度可能尚未保存，确定要离开本页吗？';
            return e.returnValue;
        });
    }

    window.addEventListener('pagehide', function () {
        ended = true;
        navigator.sendBeacon('/Study/Leave.aspx' + base);
    });

    document.addEventListener('visibilitychange', beat);

    // Faults. The page stops answering for good: nothing of it runs any more.
    if (cfg.hangAfterMs >= 0)
        window.setTimeout(function () { for (;;) {} }, cfg.hangAfterMs);
    // The platform has closed this player on its side and asks for its window to go; a browser
    // that keeps the page shows the last clock text, and the platform refuses its reports.
    if (cfg.closeAfterMs >= 0)
        window.setTimeout(function () { window.close(); }, cfg.closeAfterMs);

    if (document.readyState === 'complete')
        beat();
    else
        window.addEventListener('load', beat);
})();
