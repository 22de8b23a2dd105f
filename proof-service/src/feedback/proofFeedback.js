// Commenting on a proof page: pins and whole-spread comments, the client's own unsent comments
// (change or delete until sent), sending them, and the decision. Every text the client or the
// service gives is set as text, never as markup.
(function () {
  'use strict';
  var main = document.querySelector('main[data-revision]');
  if (!main) return;
  var revision = main.getAttribute('data-revision');
  var approved = main.getAttribute('data-state') === 'approved';
  var base = location.pathname.replace(/\/+$/, '');
  var slug = base.split('/').pop();
  var NAME_KEY = 'proof-feedback-name';
  var AUTHOR_KEY = 'proof-feedback-author:' + slug;
  var SVG = 'http://www.w3.org/2000/svg';
  var drafts = [];
  var pending = {}; // spread index -> {x, y}

  function stored(key) {
    try { return localStorage.getItem(key) || ''; } catch (e) { return ''; }
  }
  function store(key, value) {
    try { localStorage.setItem(key, value); } catch (e) { /* the name is asked again next time */ }
  }
  function el(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function button(text, onClick) {
    var node = el('button', '', text);
    node.type = 'button';
    node.addEventListener('click', onClick);
    return node;
  }

  var notice = el('p', 'notice');
  notice.setAttribute('role', 'alert');
  function showError(text) { notice.textContent = text; }

  function request(method, path, body) {
    var headers = { Accept: 'application/json' };
    var key = stored(AUTHOR_KEY);
    if (key) headers['X-Author-Key'] = key;
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    return fetch(base + path, { method: method, headers: headers, body: body === undefined ? undefined : JSON.stringify(body), credentials: 'omit' })
      .then(function (response) {
        return response.json().catch(function () { return {}; }).then(function (record) {
          if (!response.ok) throw new Error(typeof record.error === 'string' ? record.error : 'Something went wrong. Please try again.');
          return record;
        });
      }, function () { throw new Error("Couldn't reach the server. Check your internet connection."); });
  }

  // The name, asked once and remembered in this browser.
  var header = document.querySelector('header');
  var nameForm = el('div', 'name-form');
  var nameLabel = el('label', '', 'Your name ');
  var nameInput = el('input');
  nameInput.type = 'text';
  nameInput.maxLength = 100;
  nameInput.setAttribute('aria-label', 'Your name');
  nameLabel.appendChild(nameInput);
  var nameShown = el('span', 'who');
  function showName() {
    var name = stored(NAME_KEY);
    nameForm.textContent = '';
    if (name) {
      nameShown.textContent = 'Commenting as ' + name;
      nameForm.appendChild(nameShown);
      nameForm.appendChild(button('Change name', function () { store(NAME_KEY, ''); showName(); }));
    } else {
      nameInput.value = '';
      nameForm.appendChild(nameLabel);
      nameForm.appendChild(button('Save name', function () {
        var typed = nameInput.value.trim();
        if (!typed) return showError('Enter your name first.');
        store(NAME_KEY, typed);
        showError('');
        showName();
      }));
    }
  }
  function nameOrAsk() {
    var name = stored(NAME_KEY);
    if (!name) {
      showError('Enter your name first.');
      nameInput.focus();
    }
    return name;
  }

  var figures = Array.prototype.slice.call(document.querySelectorAll('figure.spread[data-index]'));

  function pinsOf(figure) { return figure.querySelector('svg.pins'); }
  function sentCount(figure) { return figure.querySelectorAll('ol.comments:not(.own) li').length; }

  function drawDraftPins(figure, index) {
    var svg = pinsOf(figure);
    Array.prototype.slice.call(svg.querySelectorAll('.draft-pin')).forEach(function (node) { svg.removeChild(node); });
    var box = svg.viewBox.baseVal;
    var radius = Math.max(8, Math.round(box.height / 40));
    var number = sentCount(figure);
    var points = [];
    drafts.forEach(function (comment) {
      if (comment.spread !== index) return;
      number += 1;
      if (comment.x !== null && comment.y !== null) points.push({ x: comment.x, y: comment.y, label: String(number) });
    });
    if (pending[index]) points.push({ x: pending[index].x, y: pending[index].y, label: '+' });
    points.forEach(function (point) {
      var group = document.createElementNS(SVG, 'g');
      group.setAttribute('class', 'draft-pin');
      var circle = document.createElementNS(SVG, 'circle');
      circle.setAttribute('class', 'draft');
      circle.setAttribute('cx', String(Math.round(point.x / 100 * box.width)));
      circle.setAttribute('cy', String(Math.round(point.y / 100 * box.height)));
      circle.setAttribute('r', String(radius));
      circle.setAttribute('stroke-width', String(Math.max(1, radius / 6)));
      var label = document.createElementNS(SVG, 'text');
      label.setAttribute('x', circle.getAttribute('cx'));
      label.setAttribute('y', circle.getAttribute('cy'));
      label.setAttribute('font-size', String(radius));
      label.textContent = point.label;
      group.appendChild(circle);
      group.appendChild(label);
      svg.appendChild(group);
    });
  }

  function draftItem(comment, number, figure, index) {
    var item = el('li');
    item.setAttribute('data-comment', comment.id);
    item.appendChild(el('span', 'where', comment.x === null ? 'Whole spread' : 'Pin ' + number));
    item.appendChild(el('span', 'who', comment.author));
    var text = el('span', 'text', comment.text);
    item.appendChild(text);
    item.appendChild(el('span', 'draft-note', 'Not sent yet'));
    var tools = el('span', 'tools');
    tools.appendChild(button('Edit', function () {
      var editor = el('textarea');
      editor.value = comment.text;
      editor.setAttribute('aria-label', 'Edit comment');
      item.textContent = '';
      item.appendChild(editor);
      item.appendChild(button('Save', function () {
        request('PATCH', '/comments/' + encodeURIComponent(comment.id), { text: editor.value }).then(function (reply) {
          comment.text = reply.comment.text;
          showError('');
          render();
        }, function (error) { showError(error.message); });
      }));
      item.appendChild(button('Cancel', render));
      editor.focus();
    }));
    tools.appendChild(button('Delete', function () {
      request('DELETE', '/comments/' + encodeURIComponent(comment.id)).then(function () {
        drafts = drafts.filter(function (each) { return each !== comment; });
        showError('');
        render();
      }, function (error) { showError(error.message); });
    }));
    item.appendChild(tools);
    return item;
  }

  function renderFigure(figure) {
    var index = Number(figure.getAttribute('data-index'));
    var list = figure.querySelector('ol.own');
    list.textContent = '';
    var number = sentCount(figure);
    drafts.forEach(function (comment) {
      if (comment.spread !== index) return;
      number += 1;
      list.appendChild(draftItem(comment, number, figure, index));
    });
    list.hidden = list.childNodes.length === 0;
    var where = figure.querySelector('.composer-where');
    where.textContent = pending[index] ? 'Comment at the pin' : 'Comment on the whole spread';
    figure.querySelector('.clear-pin').hidden = !pending[index];
    drawDraftPins(figure, index);
  }

  var sendButton;
  function render() {
    figures.forEach(renderFigure);
    if (sendButton) sendButton.disabled = drafts.length === 0;
  }

  function addTools(figure) {
    var index = Number(figure.getAttribute('data-index'));
    var pages = figure.querySelector('.pages');
    pages.classList.add('pinning');
    pages.title = 'Click to pin a comment here';
    pages.addEventListener('click', function (event) {
      var box = pages.getBoundingClientRect();
      var clamp = function (value) { return Math.min(100, Math.max(0, Math.round(value * 100) / 100)); };
      pending[index] = { x: clamp((event.clientX - box.left) / box.width * 100), y: clamp((event.clientY - box.top) / box.height * 100) };
      renderFigure(figure);
      figure.querySelector('textarea.composer').focus();
    });
    var own = el('ol', 'comments own');
    own.hidden = true;
    figure.appendChild(own);
    var tools = el('div', 'tools');
    var where = el('span', 'where composer-where');
    var composer = el('textarea', 'composer');
    composer.maxLength = 2000;
    composer.setAttribute('aria-label', 'Comment on spread ' + (index + 1));
    composer.placeholder = 'Click the spread to pin a comment, or write about the whole spread';
    tools.appendChild(where);
    tools.appendChild(composer);
    tools.appendChild(button('Add comment', function () {
      var name = nameOrAsk();
      if (!name) return;
      var text = composer.value.trim();
      if (!text) return showError('Write a comment first.');
      var point = pending[index] || { x: null, y: null };
      request('POST', '/comments', { revision_uuid: revision, spread: index, x: point.x, y: point.y, text: text, name: name }).then(function (reply) {
        if (reply.author_key) store(AUTHOR_KEY, reply.author_key);
        drafts.push(reply.comment);
        delete pending[index];
        composer.value = '';
        showError('');
        render();
      }, function (error) { showError(error.message); });
    }));
    var clear = button('Remove pin', function () { delete pending[index]; renderFigure(figure); });
    clear.className = 'clear-pin';
    tools.appendChild(clear);
    figure.appendChild(tools);
  }

  function addDecision() {
    var section = el('section', 'decision');
    section.setAttribute('aria-label', 'Your decision');
    var message = el('textarea');
    message.maxLength = 2000;
    message.placeholder = 'Message (optional)';
    message.setAttribute('aria-label', 'Message (optional)');
    var row = el('div', 'row');
    function decide(decision) {
      var name = nameOrAsk();
      if (!name) return;
      request('POST', '/decision', { revision_uuid: revision, decision: decision, message: message.value, name: name }).then(function () {
        location.reload();
      }, function (error) { showError(error.message); });
    }
    sendButton = button('Send comments', function () {
      request('POST', '/send', { revision_uuid: revision }).then(function () { location.reload(); }, function (error) { showError(error.message); });
    });
    row.appendChild(sendButton);
    row.appendChild(button('Request changes', function () { decide('request_changes'); }));
    row.appendChild(button('Approve album', function () { decide('approve'); }));
    section.appendChild(message);
    section.appendChild(row);
    main.appendChild(section);
  }

  header.appendChild(notice);
  if (approved) return;
  showName();
  header.appendChild(nameForm);
  figures.forEach(addTools);
  addDecision();
  render();
  request('GET', '/feedback').then(function (reply) {
    if (reply.revision_uuid !== revision) return showError('A newer proof has been published. Reload the page to see it.');
    drafts = (Array.isArray(reply.comments) ? reply.comments : []).filter(function (comment) { return !comment.sent; });
    render();
  }, function (error) { showError(error.message); });
})();
