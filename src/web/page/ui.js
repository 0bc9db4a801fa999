// The page's small helpers for the document: finding an element, filling
// a list, a text only a screen reader reads, and copying to the clipboard.
const ui = (() => {
  const byId = (id) => document.getElementById(id);

  // Fills `list` with one item per text of `texts`.
  function fillList(list, texts) {
    list.replaceChildren(...texts.map((text) => {
      const item = document.createElement('li');
      item.textContent = text;
      return item;
    }));
  }

  function hiddenText(text) {
    const span = document.createElement('span');
    span.className = 'visually-hidden';
    span.textContent = text;
    return span;
  }

  async function copy(text, what, statusId = 'copy-status') {
    const copyStatus = byId(statusId);
    try {
      await navigator.clipboard.writeText(text);
      copyStatus.textContent = what + ' copied.';
    } catch {
      copyStatus.textContent = 'This browser did not let the page copy the ' +
        what.toLowerCase() + '; select it and copy it yourself.';
    }
  }

  return { byId, fillList, hiddenText, copy };
})();
