"use strict";
(function () {
  const data = JSON.parse(document.getElementById("notebook-data").textContent);
  const EMPTY = 0, ABSENT = 1, HELD = 3;
  const STORE_VERSION = 1;
  const columns = Math.max(data.players, 1);
  const rows = [];  // every name's line, sections in order: {section, name, cells}
  data.sections.forEach(function (section, s) {
    section.names.forEach(function (entry) { rows.push({ section: s, entry: entry }); });
  });
  const marks = new Uint8Array(rows.length * columns);
  const initials = [];
  for (let p = 0; p < data.players; p++) initials.push("");
  const undone = [];
  const done = [];

  function el(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.appendChild(document.createTextNode(text));
    return node;
  }

  // ---- Keeping: one record under the game's key, read only when it is whole.
  let store = null;
  try {
    store = window.localStorage;
    const probe = data.key + ":probe";
    store.setItem(probe, "1");
    store.removeItem(probe);
  } catch (e) {
    store = null;
  }

  function load() {
    if (!store) return;
    let saved;
    try {
      saved = JSON.parse(store.getItem(data.key));
    } catch (e) {
      return;
    }
    if (!saved || saved.version !== STORE_VERSION || saved.key !== data.key) return;
    if (typeof saved.marks !== "string" || saved.marks.length !== marks.length || /[^0-3]/.test(saved.marks)) return;
    if (!Array.isArray(saved.initials) || saved.initials.length !== initials.length) return;
    if (!saved.initials.every(function (t) { return typeof t === "string" && t.length <= 4; })) return;
    for (let i = 0; i < marks.length; i++) marks[i] = saved.marks.charCodeAt(i) - 48;
    saved.initials.forEach(function (t, p) { initials[p] = t; });
  }

  function keep() {
    if (!store) return;
    try {
      store.setItem(data.key, JSON.stringify({
        version: STORE_VERSION, key: data.key, marks: Array.prototype.join.call(marks, ""), initials: initials
      }));
    } catch (e) {
      say("The browser took no more: the last marks will not be kept.");
    }
  }

  // ---- The page, built from the data with text nodes.
  document.title = data.game + " detective notebook";
  const main = document.getElementById("notebook");
  main.textContent = "";
  main.appendChild(el("h1", "", data.game));
  const tools = el("div", "tools");
  const undoButton = el("button", "", "Undo");
  const redoButton = el("button", "", "Redo");
  const newButton = el("button", "", "New game");
  [undoButton, redoButton, newButton].forEach(function (b) { b.type = "button"; tools.appendChild(b); });
  main.appendChild(tools);
  const note = el("p", "note");
  note.setAttribute("role", "status");
  main.appendChild(note);
  function say(text) { note.textContent = text; }

  const table = el("table");
  const colgroup = el("colgroup");
  colgroup.appendChild(el("col", "name"));
  for (let p = 0; p < columns; p++) colgroup.appendChild(el("col", "cells"));
  table.appendChild(colgroup);
  const initialFields = [];
  if (data.players > 0) {
    const head = el("thead");
    const line = el("tr");
    line.appendChild(el("th", "name", "Players"));
    for (let p = 0; p < data.players; p++) {
      const th = el("th");
      const field = el("input", "initials");
      field.type = "text";
      field.maxLength = 4;
      field.autocomplete = "off";
      field.setAttribute("aria-label", data.initials[p]);
      field.addEventListener("input", function () {
        initials[p] = field.value;
        keep();
      });
      initialFields.push(field);
      th.appendChild(field);
      line.appendChild(th);
    }
    head.appendChild(line);
    table.appendChild(head);
  }
  const buttons = [];
  const lines = [];
  let body = null;
  rows.forEach(function (row, r) {
    if (r === 0 || rows[r - 1].section !== row.section) {
      body = el("tbody");
      const title = el("tr", "section");
      const th = el("th", "", data.sections[row.section].title);
      th.colSpan = columns + 1;
      th.scope = "colgroup";
      title.appendChild(th);
      body.appendChild(title);
      table.appendChild(body);
    }
    const line = el("tr");
    const name = el("th", "name", row.entry.name);
    name.scope = "row";
    line.appendChild(name);
    for (let p = 0; p < columns; p++) {
      const td = el("td");
      const button = el("button", "cell");
      button.type = "button";
      button.dataset.row = r;
      button.dataset.player = p;
      button.appendChild(document.createTextNode(""));
      td.appendChild(button);
      line.appendChild(td);
      buttons.push(button);
    }
    body.appendChild(line);
    lines.push(line);
  });
  main.appendChild(table);

  // ---- What the marks say, line by line: drawn marks are never stored.
  function draw() {
    const drawn = new Uint8Array(marks.length);
    const resolved = [];
    for (let r = 0; r < rows.length; r++) {
      let held = 0, absent = 0;
      for (let p = 0; p < columns; p++) if (marks[r * columns + p] === HELD) held++;
      for (let p = 0; p < columns; p++) {
        const i = r * columns + p;
        if (held > 0 && marks[i] === EMPTY && data.players > 0) drawn[i] = 1;
        if (marks[i] === ABSENT || drawn[i]) absent++;
      }
      resolved.push(data.players > 0 ? held > 0 : marks[r] === ABSENT);
      lines[r].classList.toggle("conflict", held > 1);
      lines[r].classList.toggle("envelope", data.players > 0 && absent === columns);
    }
    data.sections.forEach(function (section, s) {
      const open = [];
      rows.forEach(function (row, r) { if (row.section === s && !resolved[r]) open.push(r); });
      if (open.length === 1 && section.names.length > 1) lines[open[0]].classList.add("envelope");
    });
    buttons.forEach(function (button, i) {
      const look = data.marks[drawn[i] ? ABSENT : marks[i]];
      button.firstChild.nodeValue = look.glyph;
      button.classList.toggle("drawn", drawn[i] === 1);
      button.classList.toggle("held", marks[i] === HELD);
      button.dataset.mark = marks[i];
      const row = rows[button.dataset.row];
      button.setAttribute("aria-label", row.entry.cells[button.dataset.player] + ": " + data.marks[marks[i]].spoken);
    });
    undoButton.disabled = done.length === 0;
    redoButton.disabled = undone.length === 0;
  }

  // A step of the notebook: the cells it changed, from and to.
  function apply(changes, forward) {
    changes.forEach(function (c) { marks[c[0]] = forward ? c[2] : c[1]; });
    keep();
    draw();
  }
  function change(changes) {
    if (changes.length === 0) return;
    done.push(changes);
    undone.length = 0;
    apply(changes, true);
  }

  buttons.forEach(function (button, i) {
    button.addEventListener("click", function () {
      change([[i, marks[i], (marks[i] + 1) % data.marks.length]]);
    });
    button.addEventListener("keydown", function (event) {
      const r = Number(button.dataset.row), p = Number(button.dataset.player);
      const to = { ArrowUp: [r - 1, p], ArrowDown: [r + 1, p], ArrowLeft: [r, p - 1], ArrowRight: [r, p + 1] }[event.key];
      if (!to) return;
      event.preventDefault();
      if (to[0] >= 0 && to[0] < rows.length && to[1] >= 0 && to[1] < columns) buttons[to[0] * columns + to[1]].focus();
    });
  });
  undoButton.addEventListener("click", function () {
    if (done.length === 0) return;
    const changes = done.pop();
    undone.push(changes);
    apply(changes, false);
  });
  redoButton.addEventListener("click", function () {
    if (undone.length === 0) return;
    const changes = undone.pop();
    done.push(changes);
    apply(changes, true);
  });
  newButton.addEventListener("click", function () {
    if (!window.confirm("Start a new game? Every mark is cleared; the initials stay. Undo brings the marks back.")) return;
    const changes = [];
    marks.forEach(function (m, i) { if (m !== EMPTY) changes.push([i, m, EMPTY]); });
    change(changes);
  });

  load();
  initialFields.forEach(function (field, p) { field.value = initials[p]; });
  if (!store) say("This browser keeps no marks here: they are lost when the page is closed.");
  draw();
})();
